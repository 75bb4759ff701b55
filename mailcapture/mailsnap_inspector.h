// Follows one item window that shows a mail: a received mail opened in its
// own window or a mail being written. Whenever the window is activated, the
// mail is saved or any of its properties changes, the mail is recorded
// through the main object with the window's last non-empty To and Cc lists.
// One per mail window, made by MailsnapMain. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/host_calls.h"
#include "addin-shared/log_sink.h"
#include "platform/outlook/events.h"

namespace platform::outlook {
class Inspector;
class MailItem;
}  // namespace platform::outlook

class MailsnapMain;

class MailsnapInspector {
 public:
  explicit MailsnapInspector(HostCalls& calls);

  void Initialize(LogSink* applog, MailsnapMain* main, std::shared_ptr<platform::outlook::Inspector> inspector);
  // Stops following the window and lets go of the main object and log.
  void Terminate();
  // Refreshes mToList and mCcList; an empty list keeps the last one.
  // False when a list could not be read whole (it keeps the last one too).
  bool BuildAddressLists();
  // Stops the window's and the mail's events without terminating.
  void Drop();

  const std::string& mToList() const { return to_list_; }
  const std::string& mCcList() const { return cc_list_; }

 private:
  // Activate, Write and PropertyChange: the same recording procedure.
  void RecordMail(const std::string& first_line, const char* failure_text);
  void mInspector_Activate();
  void mInspector_Close();
  void mMailItem_Write(bool& cancel);
  void mMailItem_PropertyChange(const std::string& name);

  HostCalls& calls_;
  std::shared_ptr<platform::outlook::Inspector> mInspector;
  std::shared_ptr<platform::outlook::MailItem> mMailItem;
  MailsnapMain* mMain = nullptr;
  LogSink* mAppLog = nullptr;
  std::string mTraceInfo;
  std::string mErrorText;
  std::string to_list_;
  std::string cc_list_;
  platform::outlook::Subscription activate_;
  platform::outlook::Subscription close_;
  platform::outlook::Subscription write_;
  platform::outlook::Subscription property_change_;
};
