/*
 * Connects to the user's default calendar. Initialize keeps the namespace, log and hub, writes a
 * start-up line, then takes the calendar folder's items and attaches an item-add handler that does
 * nothing. Each step runs on its own, so a failure skips only that step. Terminate empties every
 * field.
 */
#include "addin/explorer/tallyvane_calendar.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/revision.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"

namespace {
constexpr int kOlFolderCalendar = 9;
}

void TallyvaneCalendar::Initialize(WindowsHub* main,
                                   const std::shared_ptr<platform::outlook::Application>& /*AppObject*/,
                                   std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) {
  GuardedSteps quiet(nullptr, "", "");
  mTraceInfo = "TLCalendar";
  mNamespace = std::move(NSObject);
  mLog = LogObj;
  mMain = main;
  quiet.Attempt([&] {
    if (mLog != nullptr) mLog->Out(mTraceInfo, std::string("Initialize ") + kExplorerRevision);
  });
  quiet.Attempt([&] {
    mCalendarItems = Required(mNamespace.get()).GetDefaultFolder(kOlFolderCalendar)->Items();
    item_add_ = mCalendarItems->OnItemAdd.Subscribe([](const std::shared_ptr<platform::outlook::Item>&) {});
  });
}

void TallyvaneCalendar::Terminate() {
  mTallyvaneID.clear();
  mNamespace.reset();
  mErrorText.clear();
  mLog = nullptr;
  mMain = nullptr;
  // The subscription is released while its collection is still held, before the items themselves
  // are dropped.
  item_add_.Reset();
  mCalendarItems.reset();
}
