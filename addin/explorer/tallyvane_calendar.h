// A link to the user's default calendar: once initialized it holds that
// folder's items with their events attached and handles none of them, so
// changes to the default calendar have no effect through this class. It is
// available to callers of the add-in's classes; nothing in the add-in
// makes one. Failing steps are skipped silently. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/log_sink.h"
#include "platform/outlook/events.h"

namespace platform::outlook {
class Application;
class Items;
class NameSpace;
}  // namespace platform::outlook
class WindowsHub;

class TallyvaneCalendar {
 public:
  // Always gives nothing; `AppObject` is not kept.
  void Initialize(WindowsHub* main, const std::shared_ptr<platform::outlook::Application>& AppObject,
                  std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj);
  void Terminate();

  std::string mTraceInfo;
  std::string mTallyvaneID;  // the caller's; emptied by Terminate
  std::shared_ptr<platform::outlook::NameSpace> mNamespace;
  std::string mErrorText;  // the caller's; emptied by Terminate

  // The default calendar's items; null before Initialize, after Terminate
  // or when the profile has no default calendar.
  const std::shared_ptr<platform::outlook::Items>& CalendarItems() const { return mCalendarItems; }

 private:
  WindowsHub* mMain = nullptr;
  LogSink* mLog = nullptr;
  std::shared_ptr<platform::outlook::Items> mCalendarItems;
  // The collection's events, attached and unhandled.
  platform::outlook::Subscription item_add_;
};
