// Showing the work log in the active explorer in one of its two views. A
// view asked for while the log is not shown alone is remembered and
// applied the next time the user enters the log.
#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/outlook/outlook.h"

// Ensures the folder has the view. It applies `view` in the active explorer only when that
// explorer shows the work log and the default Calendar is not selected beside it. In every case
// `view` is stored in mCurrentView, so GoToLog and SwitchingToTasklog apply it later.
void TallyvaneWorkLog::SwitchToView(const std::string& view) {
  GuardedSteps steps(log_, mTraceInfo, "View error ", " ", mStepLabel);
  TallyvaneStrings& strings = Required(main_->Strings());
  steps.SetLabel("new view");
  // A missing view makes CreateViews add whichever of the two views is absent; existing views are
  // kept.
  if (!CheckView(mWorkLogFolder, view)) CreateViews(mWorkLogFolder);
  std::shared_ptr<platform::outlook::Explorer> explorer;
  steps.Run([&] { explorer = app_->ActiveExplorer(); });
  bool shown = false;
  steps.Run([&] {
    // A failed read (no explorer or no current folder) leaves `shown` false, so only the
    // remembered view changes.
    shown = SameEntryID(Required(explorer.get()).CurrentFolder()->EntryID(), GetCalendarID());
  });
  if (shown) {
    // Versions without the query cannot show two calendars side by side:
    // the log counts as shown alone.
    bool beside = false;
    steps.Run([&] { beside = mCalendarFolder != nullptr && explorer->IsFolderSelected(mCalendarFolder); });
    shown = !beside;
  }
  if (shown) {
    // MigrateToV2 on the hub runs only for the table view, and only when the view is actually
    // applied.
    if (view == strings.mTableViewName) main_->MigrateToV2();
    steps.Run([&] {
      steps.Trace("set view to " + view);
      explorer->SetCurrentView(view);
      steps.Trace("new view is " + explorer->CurrentView());
    });
  }
  mCurrentView = view;
}

bool TallyvaneWorkLog::CheckView(const std::shared_ptr<platform::outlook::MAPIFolder>& worklogfolder, const std::string& view) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "check views error ", ":", mStepLabel);
  bool exists = false;
  steps.Run([&] { exists = Required(worklogfolder.get()).Views()->Item(view) != nullptr; });
  if (!exists) steps.Trace("View Absent: " + view);
  return exists;
}

// Never creates the folder. When the explorer already shows the log, it returns without touching
// the view; otherwise it opens the folder and reapplies the remembered view.
void TallyvaneWorkLog::GoToLog(bool) {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "gotolog error ", " ", mStepLabel);
  steps.SetLabel("display");
  std::shared_ptr<platform::outlook::MAPIFolder> folder = GetSyncedWorkLog(false);
  steps.Trace("go to log");
  if (folder == nullptr) return;
  steps.Run([&] {
    auto active = app_->ActiveExplorer();
    auto& explorer = Required(active.get());
    auto current = explorer.CurrentFolder();
    if (current != nullptr && SameEntryID(current->EntryID(), folder->EntryID())) return;
    explorer.SetCurrentFolder(folder);
    SwitchToView(mCurrentView);
  });
}

void TallyvaneWorkLog::SwitchingToTasklog() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "Switch error ", " ", mStepLabel);
  steps.Run("switch", [&] { SwitchToView(mCurrentView); });
}

// The view name comes from the strings, so a missing strings object fails inside the guarded step
// and is logged.
void TallyvaneWorkLog::SetTableView() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "TableView error ", " ", mStepLabel);
  steps.Run("set view", [&] { SwitchToView(Required(main_->Strings()).mTableViewName); });
}

void TallyvaneWorkLog::SetCalendarView() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "CalView error ", " ", mStepLabel);
  steps.Run("set cal view", [&] { SwitchToView(Required(main_->Strings()).mCalendarViewName); });
}
