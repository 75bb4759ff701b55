// The hub's operations on the work log and the import: the calendar's time
// scale, entering the work-log folder, and the forwarders to the work log
// and the data handler. Each forwarder is one guarded call: a failure is
// logged under its prefix (or skipped silently where the caller expects
// that) and gives the empty result.
#include <optional>
#include <string>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/tallyvane_debug_log.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_config.h"
#include "addin/hub/tallyvane_main.h"
#include "addin/core/tallyvane_utils.h"

// The scale is stored only as a string: granule size 6 gives "6", and any other size (10, say)
// gives "5". WorkLog::UpdateCalView reads mCalDisplaySize to apply it to the view.
void TallyvaneMain::UpdateCalDisplaySize() {
  if (terminated_) return;
  GuardedSteps steps = Steps("UpdateCalDisp error ");
  steps.Trace("update display size to " + std::to_string(mGranuleSize));
  mCalDisplaySize = mGranuleSize == 6 ? "6" : "5";
}

// Each step has its own guard, so a failing step is logged under "SwitchingTo error " and the
// later ones still run. The folder switch and the Business Contact Manager projects come before
// the import, and the two clean-ups come after it.
void TallyvaneMain::SwitchingToTasklog() {
  if (terminated_) return;
  GuardedSteps steps = Steps("SwitchingTo error ");
  steps.Trace("User has switched to our folder");
  mErrorText = "call syncdata";
  steps.Run([&] { WorkLogService().SwitchingToTasklog(); });
  steps.Run([&] { WorkLogService().InitBCMProjects(); });
  // This imports the configured mSavedDataDays without forcing. The number of days covered is
  // dropped, so a failed run leaves only the guard's log line.
  steps.Run([&] { Import(Required(mConfig.get()).mSavedDataDays, false); });
  steps.Run([&] { RegularCleanUp(); });
  steps.Run([&] { Required(mUtils.get()).CleanUpOldFiles(); });
}

void TallyvaneMain::GoToTasklog(bool override) {
  if (terminated_) return;
  GuardedSteps steps = Steps("GoTo error ");
  steps.Trace("Switch to the task log now");
  steps.Run("switch", [&] { WorkLogService().GoToLog(override); });
  steps.Trace("Switched");
}

// The result is "" when the hub has ended or the call raised, and also when the work log has no
// folder.
std::string TallyvaneMain::GetCalendarID() {
  if (terminated_) return "";
  std::string id;
  Steps("GetCalendarID error ").Run([&] { id = WorkLogService().GetCalendarID(); });
  return id;
}

// numDays is in and out. When the import succeeds, it becomes the number of days the run covered
// (asked for 7, covered 3: numDays becomes 3). When it fails, numDays keeps its value and false is
// returned.
bool TallyvaneMain::SyncData(int32_t& numDays, bool forceSync) {
  if (terminated_) return false;
  GuardedSteps steps = Steps("sd error ");
  steps.Trace("load " + std::to_string(numDays) + " days");
  steps.Run("sd", [&] { WorkLogService().InitBCMProjects(); });
  std::optional<int32_t> covered;
  // The reason is preset before the run. If Import raises, LastRunShortfall is never read and
  // kFailed stays. Only a run that returns nothing takes the handler's own reason.
  import_shortfall_ = ImportShortfall::kFailed;
  steps.Run([&] {
    covered = Import(numDays, forceSync);
    if (!covered) import_shortfall_ = DataHandlerService().LastRunShortfall();
  });
  if (covered) numDays = *covered;
  return covered.has_value();
}

// There is no terminated_ check and no guard here, because callers wrap it. The scoped mark is
// held for the whole handler call and released on return or on a raise.
std::optional<int32_t> TallyvaneMain::Import(int32_t numDays, bool forceSync) {
  DataHandler& handler = DataHandlerService();
  LongRunMark running(*this, LongRun::kImport);
  return handler.SyncData(numDays, forceSync);
}

void TallyvaneMain::ChangeViewToCalendar() {
  if (terminated_) return;
  GuardedSteps steps = Steps("CalView error ");
  steps.Trace("Switch to cal view now");
  steps.Run("switch", [&] { WorkLogService().SetCalendarView(); });
}

void TallyvaneMain::ChangeViewToTable() {
  if (terminated_) return;
  GuardedSteps steps = Steps("tableview error ");
  steps.Trace("Switch to table view now");
  steps.Run("switch", [&] { WorkLogService().SetTableView(); });
}

// createIt is false, so a missing folder is not made here. The result is null when the hub has
// ended, the folder is missing or the call failed.
std::shared_ptr<platform::outlook::MAPIFolder> TallyvaneMain::GetWorkLog() {
  if (terminated_) return nullptr;
  GuardedSteps steps = Steps("getlog error ");
  steps.Trace("Get log");
  std::shared_ptr<platform::outlook::MAPIFolder> folder;
  steps.Run("getlog", [&] { folder = WorkLogService().GetSyncedWorkLog(false); });
  return folder;
}

// The work log is always asked to save the item, and displays it only when `display` is set. Null
// means the hub has ended or the call raised.
TallyvaneMain::AppointmentPtr TallyvaneMain::CreateCalendarItem(
    const std::string& project, const std::string& newDescription, const std::string& newApplication,
    const std::string& newContacts, int32_t newDuration, Date newStart, Date newEnd, const std::string& body,
    bool display) {
  if (terminated_) return nullptr;
  GuardedSteps steps = Steps("create item error ");
  steps.Trace("Create item");
  AppointmentPtr item;
  steps.Run([&] {
    item = WorkLogService().CreateCalendarItem(project, newDescription, newApplication, newContacts, newDuration,
                                               newStart, newEnd, body, display, true);
  });
  return item;
}

// False also stands for an ended hub or a failed call, not only for an item that cannot continue.
bool TallyvaneMain::IsContinuable(const AppointmentPtr& item) {
  if (terminated_) return false;
  bool continuable = false;
  Steps("IsContinuable error ").Run([&] { continuable = WorkLogService().IsContinuable(item); });
  return continuable;
}

// result starts at 0 (kItemWritten), so an ended hub or a raising call also reports 0. Only
// nonzero results such as 1 or 3 (open in a window) are traced.
int32_t TallyvaneMain::UpdateCalendarItem(const AppointmentPtr& item, const std::string& project,
                                          const std::string& newDescription, const std::string& newApplication,
                                          const std::string& newContacts, int32_t newDuration, Date newStart,
                                          Date newEnd, const std::string& body, bool newItem, bool closeIt) {
  if (terminated_) return 0;
  int32_t result = 0;
  SilentSteps().Run([&] {
    result = WorkLogService().UpdateCalendarItem(item, project, newDescription, newApplication, newContacts,
                                                 newDuration, newStart, newEnd, body, newItem, closeIt, true);
  });
  // With the empty prefix, the trace line carries only its own text.
  if (result != 0) Steps("").Trace("Main update failed with error: " + std::to_string(result));
  return result;
}

// When newProject comes in as "", the work log may fill it with the project the rules give. False
// means the hub has ended or the merge failed.
bool TallyvaneMain::ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                                          const std::string& newApplication, std::string& newProject,
                                          const std::string& newContacts, Date newStart, Date newEnd,
                                          const std::optional<std::string>& newBody) {
  if (terminated_) return false;
  bool merged = false;
  SilentSteps().Run([&] {
    merged = WorkLogService().ExtraCalendarItemInfo(item, newDescription, newApplication, newProject, newContacts,
                                                    newStart, newEnd, newBody);
  });
  return merged;
}

// A default ItemBody has known false, so an ended hub or a failed read gives a body that must not
// be written on.
ItemBody TallyvaneMain::GetBody(const AppointmentPtr& item) {
  if (terminated_) return {};
  ItemBody body;
  SilentSteps().Run([&] { body = WorkLogService().GetBody(item); });
  return body;
}

// This has no terminated_ check, so it still reaches the debug log after the hub ends; a null log
// is skipped.
void TallyvaneMain::SetBufferedTrace(bool buffer) {
  if (mTallyvaneDebugLog != nullptr) mTallyvaneDebugLog->SetBufferedTrace(buffer);
}

TallyvaneMain::AppointmentPtr TallyvaneMain::CreateCalendarDuplicate(const AppointmentPtr& toDuplicate,
                                                                     const std::string& copiedFrom) {
  if (terminated_) return nullptr;
  AppointmentPtr copy;
  // The copy is made without displaying it and is saved, so it carries the copiedFrom mark from
  // its first save.
  SilentSteps().Run([&] { copy = WorkLogService().CreateCalendarDuplicate(toDuplicate, false, true, copiedFrom); });
  return copy;
}

bool TallyvaneMain::RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                        const std::string& newDescription, bool subjectOnly) {
  if (terminated_) return false;
  bool written = false;
  SilentSteps().Run([&] { written = WorkLogService().RefreshCalendarItem(item, newProject, newDescription, subjectOnly); });
  return written;
}

void TallyvaneMain::HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) {
  if (terminated_) return;
  SilentSteps().Run([&] { WorkLogService().HandleProjectSetorChange(item, project); });
}

// Nothing is given when the hub has ended or the work log raised (the item was unreadable or only
// partly written). False is given only when the rules did not match.
std::optional<bool> TallyvaneMain::ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) {
  if (terminated_) return std::nullopt;
  std::optional<bool> applied;
  SilentSteps().Run([&] { applied = WorkLogService().ApplyProjectToItem(project, item); });
  return applied;
}

// Nothing covers three cases: an ended hub, a failed call, and an item whose class the work log
// could not read.
std::optional<bool> TallyvaneMain::IsOurItem(const ItemPtr& ItemToCheck) {
  if (terminated_) return std::nullopt;
  std::optional<bool> ours;
  SilentSteps().Run([&] { ours = WorkLogService().IsOurItem(ItemToCheck); });
  return ours;
}

// The work log's raise becomes nothing here. An empty Variant still means the item has no such
// property.
std::optional<platform::outlook::Variant> TallyvaneMain::GetAttribute(const std::string& attrib,
                                                                    const ItemPtr& item) {
  if (terminated_) return std::nullopt;
  std::optional<platform::outlook::Variant> value;
  SilentSteps().Run([&] { value = WorkLogService().GetAttribute(attrib, item); });
  return value;
}
