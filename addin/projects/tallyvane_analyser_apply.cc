// TallyvaneAnalyser: re-applying one project's rules to the items of past
// days or of a range.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/projects/tallyvane_analyser.h"
#include "addin/projects/unchanged_items.h"
#include "addin/core/work_log_filters.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"

namespace outlook = platform::outlook;

namespace {

// The dialog's bar is full after this many items of a day.
constexpr int32_t kItemsPerDayBar = 40;

}  // namespace

// Each pass i handles today minus i days, so numDays 3 covers today, yesterday and the day before.
// Zero or less walks no day, but the dialog is still unloaded and the unchanged items are still
// named. The same dialog is set up again for each day.
void TallyvaneAnalyser::ApplyProject(const std::string& project, int32_t numDays) {
  if (terminated_) return;
  // Gathers the items this operation leaves unchanged; Tell at the end names them to the user all
  // at once.
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "ApplyProject", ":", mStepLabel);
  steps.Run([&] { Required(main_).GoToTasklog(false); });
  steps.SetLabel("looping through days");
  auto dialog = std::make_unique<ProgressBarForm>();
  steps.Trace("ApplyProject called");
  Date today = platform::locale::Today();
  for (int32_t i = 0; i < numDays && !terminated_; ++i) {
    bool cancelled = false;
    // A failed step leaves cancelled false, so a day that throws does not stop the walk.
    steps.Run([&] { cancelled = ApplyProjectToDay(project, platform::locale::AddDays(today, -i), *dialog); });
    if (cancelled) break;
    // A day without items lets no click in by itself: let one in here, so a
    // long span of empty days can be stopped too.
    steps.Run([&] { dialog->Update(dialog->ProgressBar1->Value()); });
    if (dialog->IsCancelled()) break;
  }
  steps.Run([&] { dialog->Unload(); });
  unchanged.Tell();
}

// Lists the day's items with DayFilter and resets the dialog for that day, its bar full at
// kItemsPerDayBar. Then it re-applies the rules to each item from the last to the first, looking
// for a cancel after each one.
bool TallyvaneAnalyser::ApplyProjectToDay(const std::string& project, Date day, ProgressBarForm& dialog) {
  GuardedSteps steps(log_, mTraceInfo, "ApplyProject", ":", mStepLabel);
  std::shared_ptr<outlook::MAPIFolder> folder;
  steps.Run([&] { folder = WorkLogFolder(); });
  steps.SetLabel("format start");
  std::string day_text = platform::locale::FormatDate(day, platform::locale::DateForm::kShortDate);
  std::string filter;
  steps.Run([&] {
    Date midnight = platform::locale::DatePart(day);
    // The midnight and 23:59 bounds only go to the log; the items are chosen by DayFilter.
    steps.Trace("start: " + FilterDateTime(midnight) +
                " end: " + FilterDateTime(platform::locale::AddMinutes(midnight, 23 * 60 + 59)));
    filter = DayFilter(day);
  });
  std::shared_ptr<outlook::Items> items;
  bool listed = steps.Run([&] { items = Required(folder.get()).Items()->Restrict(filter); });
  steps.Trace("create dayitm");
  steps.SetLabel("iterate");
  steps.Trace("init progress bar");
  steps.Run([&] {
    dialog.Initialise(Required(main_->Strings()).mLogName, "Updating items...", "updating " + day_text, "Cancel",
                      kItemsPerDayBar, true);
  });
  steps.Trace("show progress bar");
  steps.Run([&] { dialog.Show(); });
  steps.Trace("iterate");
  int count = 0;
  // The count is read only when Restrict worked, so a null list is never touched. Otherwise count
  // stays 0, no item is walked and the whole day is named as left unchanged.
  listed = listed && steps.Run([&] { count = items->Count(); });
  if (!listed) UnreadLeft(steps, "(the activities of " + day_text + ", which could not be read)");
  // n counts up while i counts down: with 3 items, i takes 3, 2, 1 while the bar shows 1, 2, 3. An
  // unreadable item still moves the bar.
  for (int i = count, n = 1; i >= 1 && !terminated_; --i, ++n) {
    if (auto item = ItemAt(steps, *items, i)) {
      steps.Run([&] { steps.Trace("iterate item: " + item->Subject()); });
      ApplyRulesToItem(project, item, steps);
    }
    steps.Trace("checked getinspector");
    steps.Run([&] { dialog.Update(n); });
    if (dialog.IsCancelled()) return true;
  }
  return false;
}

void TallyvaneAnalyser::ApplyRulesToItem(const std::string& project, const AppointmentPtr& item,
                                         GuardedSteps& steps) {
  // Starts true, so an item whose window state cannot be read is left alone.
  bool open = true;
  steps.Run([&] { open = main_->IsInspector(item); });
  if (open) return;
  steps.Run([&] { steps.Trace("trying apply to item: " + item->Subject()); });
  // Nothing when the item could not be read or was written only in part.
  std::optional<bool> matched;
  // matched false means no rule matched, and nothing is written or saved. True means the change is
  // handled and saved. Empty, as also when this step itself fails, means SaveWhole gets written
  // false and drops the unsaved change.
  steps.Run([&] { matched = main_->ApplyProjectToItem(project, item); });
  if (matched == false) return;
  if (matched) {
    steps.Trace("matched, save it");
    // A failure here does not stop the save below.
    steps.Run([&] { main_->HandleProjectSetorChange(item, project); });
  }
  SaveWhole(item, matched.has_value(), steps);
}

// Unlike the day walk, one step both lists the range and counts it, with no dialog and no cancel.
// When that step fails, count stays 0 and nothing is walked or named.
void TallyvaneAnalyser::ApplyProjectForRange(const std::string& project, Date fromdate, Date todate) {
  if (terminated_) return;
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "applyprojectforitemrange", ":", mStepLabel);
  steps.Trace("Apply project range to " + project);
  steps.SetLabel("applyprojectrange");
  std::shared_ptr<outlook::MAPIFolder> folder;
  steps.Run([&] { folder = WorkLogFolder(); });
  steps.SetLabel("format start");
  steps.Trace("start: " + FilterDateTime(fromdate) + " end: " + FilterDateTime(todate));
  steps.Run([&] { main_->GoToTasklog(false); });
  std::shared_ptr<outlook::Items> items;
  int count = 0;
  steps.Run([&] {
    items = Required(folder.get()).Items()->Restrict(RangeFilter(fromdate, todate));
    count = items->Count();
  });
  for (int i = count; i >= 1 && !terminated_; --i) {
    if (auto item = ItemAt(steps, *items, i)) ApplyRulesToItem(project, item, steps);
  }
  unchanged.Tell();
}
