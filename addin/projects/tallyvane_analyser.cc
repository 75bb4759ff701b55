// TallyvaneAnalyser: projects on ticked, selected and date-ranged activity
// items, the ticks, and the lookup of an item by a date property.
#include "addin/projects/tallyvane_analyser.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/work_log_filters.h"
#include "addin/projects/unchanged_items.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/selection.h"
#include "platform/outlook/user_properties.h"
#include "platform/ui/message_box.h"

namespace outlook = platform::outlook;

// Clears terminated_, so an analyser that was terminated works again. The namespace stays empty
// when no application was given, because Required fails the step.
void TallyvaneAnalyser::Initialize(ProjectsHub* main, std::shared_ptr<outlook::Application> AppObject,
                                   LogSink* LogObj) {
  main_ = main;
  app_ = std::move(AppObject);
  log_ = LogObj;
  mTraceInfo = "TLAnalyser";
  terminated_ = false;
  GuardedSteps steps(log_, mTraceInfo, "Initialize error ", ":", mStepLabel);
  steps.Run([&] { mNamespace = Required(app_.get()).GetNamespace("MAPI"); });
  Trace("Initialize");
}

// Every Set method and the look-up return at once while terminated_ is set. The ticked, selected
// and range walks also check it before each item, so a walk in progress stops between items.
void TallyvaneAnalyser::Terminate() {
  log_ = nullptr;
  main_ = nullptr;
  app_.reset();
  mNamespace.reset();
  terminated_ = true;
}

void TallyvaneAnalyser::Trace(const std::string& text) {
  if (log_ != nullptr) log_->Out(mTraceInfo, text);
}

// Throws instead of returning null, so every step built on the folder fails as a whole when there
// is no work log.
std::shared_ptr<outlook::MAPIFolder> TallyvaneAnalyser::WorkLogFolder() {
  auto folder = Required(main_).GetWorkLog();
  if (folder == nullptr) throw step_error::InvalidArgument("there is no work log");
  return folder;
}

// No Project is never refused; any other name is refused when ValidateProject gives a reason, and
// that reason is traced with the name.
bool TallyvaneAnalyser::IsRefusedName(const std::string& project, GuardedSteps& steps) {
  if (project == Required(main_->Strings()).mNoProject) return false;
  std::string refusal = main_->ValidateProject(project);
  if (refusal.empty()) return false;
  steps.Trace("project refused: " + project + ": " + refusal);
  return true;
}

// Returns false when terminated or when the item was left unchanged by a failure. A refused name,
// an item that already has a project, one open in an inspector and one without a Project property
// all return true, untouched.
bool TallyvaneAnalyser::SetProjectForItem(const std::string& project, const AppointmentPtr& item, bool override,
                                          bool tickIt) {
  if (terminated_) return false;
  UnchangedItems unchanged(unchanged_, terminated_);
  bool whole = SetProjectWhole(project, item, override, tickIt);
  unchanged.Tell();
  return whole;
}

bool TallyvaneAnalyser::SetProjectWhole(const std::string& project, const AppointmentPtr& item, bool override,
                                        bool tickIt) {
  GuardedSteps steps(log_, mTraceInfo, "setproject", ":", mStepLabel);
  steps.Trace("Set project to " + project);
  steps.SetLabel("setprojec");
  // Starts true, so a check that fails counts as refused and nothing is written.
  bool refused = true;
  steps.Run([&] { refused = IsRefusedName(project, steps); });
  if (refused) return true;
  // Without override, only an item whose Project is the text No Project may change. Another text
  // or a non-text value keeps its project, and an attribute that cannot be read leaves the item
  // listed as unchanged.
  bool may_change = override;
  if (!may_change) {
    std::optional<outlook::Variant> current;
    if (!steps.Run([&] { current = main_->GetAttribute("Project", item); }) || !current) {
      return LeftUnchanged(item, steps);
    }
    const std::string* text = std::get_if<std::string>(&*current);
    may_change = text != nullptr && *text == main_->Strings()->mNoProject;
  }
  if (!may_change) return true;
  // Starts true, so an item whose inspector state cannot be read is left alone, as an open one is.
  bool open = true;
  steps.Run([&] { open = main_->IsInspector(item); });
  if (open) return true;
  // Everything the new subject is made of is read before anything is
  // written: a subject built on a description that could not be read
  // would drop it.
  std::shared_ptr<outlook::UserProperties> properties;
  std::shared_ptr<outlook::UserProperty> property;
  std::string description;
  if (!steps.Run("UserProps", [&] { properties = item->UserProperties(); }) ||
      !steps.Run("attrib", [&] { property = Required(properties.get()).Item("Project"); }) ||
      !steps.Run([&] {
        if (property == nullptr) return;
        if (auto text = properties->Item("Description")) description = outlook::VariantText(text->Value());
      })) {
    return LeftUnchanged(item, steps);
  }
  // No Project property means the item is not an activity: it is skipped, not listed as unchanged.
  if (property == nullptr) {
    steps.Trace("no project to set: not an activity");
    return true;
  }
  // Each part runs only if the one before it succeeded: the Project value, then the calendar
  // refresh with the description read above, then the tick when asked.
  const bool written = steps.Run("value", [&] { property->SetValue(project); }) &&
                       main_->RefreshCalendarItem(item, project, description, false) &&
                       (!tickIt || steps.Run([&] { item->SetReminderPlaySound(true); }));
  // The hub hears of the change only when every write succeeded; a failure of this notice does not
  // stop the save.
  if (written) steps.Run([&] { main_->HandleProjectSetorChange(item, project); });
  return SaveWhole(item, written, steps);
}

bool TallyvaneAnalyser::SaveWhole(const AppointmentPtr& item, bool written, GuardedSteps& steps) {
  // Once saved, the changes stay, so closing with discard only lets go of the open item.
  if (written && steps.Run([&] { item->Save(); })) {
    steps.Run([&] { item->Close(outlook::kOlDiscard); });
    return true;
  }
  // The object keeps what was written until it is closed discarding: left
  // so, a later save of it (the import's, the user's) would store the part
  // written. Tried twice, as a close can fail once like any call.
  if (!steps.Run([&] { item->Close(outlook::kOlDiscard); })) steps.Run([&] { item->Close(outlook::kOlDiscard); });
  return LeftUnchanged(item, steps);
}

bool TallyvaneAnalyser::LeftUnchanged(const AppointmentPtr& item, GuardedSteps& steps) {
  // Used as the name when even the subject cannot be read, so the item is still listed.
  std::string subject = kUnreadItem;
  steps.Run([&] { subject = item->Subject(); });
  steps.Trace("left as it was: " + subject);
  Required(unchanged_).Add(subject);
  return false;
}

void TallyvaneAnalyser::UnreadLeft(GuardedSteps& steps, const std::string& what) {
  steps.Trace("left as it was: " + what);
  Required(unchanged_).Add(what);
}

// Sets the project on each ticked activity, keeping existing projects unless override is set, then
// forces it on the selected items. Returns true when any ticked item was read or the selection
// held an activity.
bool TallyvaneAnalyser::SetProjectForTickedItems(const std::string& project, bool override) {
  if (terminated_) return false;
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "setprojectfortickeditems", ":", mStepLabel);
  steps.SetLabel("setprojectticked");
  bool ticked_seen = false;
  std::shared_ptr<outlook::Items> ticked;
  int count = 0;
  // When the ticked set cannot be read, count stays 0: the walk is skipped and one entry stands
  // for all of them, but the selection is still handled.
  if (!steps.Run([&] {
        ticked = WorkLogFolder()->Items()->Restrict(TickFilter());
        count = ticked->Count();
        steps.Trace("iterate ticked: " + std::to_string(count));
      })) {
    UnreadLeft(steps, "(the ticked activities, which could not be read)");
  }
  steps.SetLabel("iterate");
  // Outlook collections count from 1; the walk goes from the last item to the first.
  for (int i = count; i >= 1 && !terminated_; --i) {
    AppointmentPtr item = ItemAt(steps, *ticked, i);
    if (item == nullptr) continue;
    ticked_seen = true;
    steps.Run([&] { steps.Trace("iterate item: " + item->Subject()); });
    SetProjectForItem(project, item, override, false);
  }
  // The selected items get the project too, whatever project they had.
  bool selected = SetProjectForSelectedItems(project, true);
  unchanged.Tell();
  return ticked_seen || selected;
}

// A failed read is listed through UnreadLeft and gives null, which every caller skips.
TallyvaneAnalyser::AppointmentPtr TallyvaneAnalyser::ItemAt(GuardedSteps& steps, outlook::Items& items, int index) {
  AppointmentPtr item;
  if (!steps.Run([&] { item = outlook::AsAppointmentItem(items.Item(index)); })) UnreadLeft(steps);
  return item;
}

void TallyvaneAnalyser::UntickTickedItems() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "setprojectfortickeditems", ":", mStepLabel);
  steps.SetLabel("untickticked");
  bool cleared = false;
  std::shared_ptr<outlook::MAPIFolder> folder;
  if (steps.Run([&] { folder = WorkLogFolder(); })) {
    // Filtered afresh each pass: a cleared item leaves the set.
    for (;;) {
      std::shared_ptr<outlook::Item> first;
      // Ends when nothing ticked is left or when the filter cannot be read.
      if (!steps.Run([&] { first = folder->Items()->Restrict(TickFilter())->GetFirst(); }) || first == nullptr) break;
      bool done = steps.Run([&] {
        auto item = outlook::AsAppointmentItem(first);
        Required(item.get()).SetReminderPlaySound(false);
        item->Save();
        item->Close(outlook::kOlDiscard);
      });
      // One item that cannot be cleared ends the walk, since it would be found first again on
      // every pass.
      if (!done) break;
      cleared = true;
    }
  }
  // The message also shows when the work log could not be read or when the first item failed to
  // clear.
  if (!cleared) {
    platform::ui::MsgBox("Nothing checked. You can check Tallyvane items in the lefthand checkboxes in the "
                         "Tallyvane list view.");
  }
}

bool TallyvaneAnalyser::SetProjectForSelectedItems(const std::string& project, bool override) {
  if (terminated_) return false;
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "setprojectforitems", ":", mStepLabel);
  steps.SetLabel("setprojectsel");
  bool result = false;
  std::shared_ptr<outlook::Selection> selection;
  int count = 0;
  steps.Run([&] {
    selection = Required(app_->ActiveExplorer().get()).Selection();
    count = selection->Count();
  });
  // Take a selection of a mail message, an activity and an appointment that IsOurItem cannot
  // decide. The mail is skipped without a word, the activity gets the project, and the third is
  // listed as unchanged.
  for (int i = count; i >= 1 && !terminated_; --i) {
    AppointmentPtr appointment;
    // Starts as a known false, so an item that is not an appointment counts as not ours rather
    // than undecided.
    std::optional<bool> ours = false;
    const bool read = steps.Run([&] {
      auto item = selection->Item(i);
      appointment = outlook::AsAppointmentItem(item);
      if (appointment != nullptr) ours = main_->IsOurItem(item);
    });
    // Only what is known to be an activity gets the project here; a
    // selected item that cannot be told is named as left unchanged.
    if (!read || !ours) {
      if (!read || appointment == nullptr) UnreadLeft(steps);
      else LeftUnchanged(appointment, steps);
      continue;
    }
    if (!*ours) continue;
    result = true;
    // A count that cannot be read is taken for several: the walk goes on
    // rather than stop at this item.
    bool alone = false;
    steps.Run([&] { alone = app_->ActiveExplorer()->Selection()->Count() == 1; });
    if (alone) {
      steps.Run([&] { main_->GoToTasklog(false); });
      SetProjectForItem(project, appointment, override, false);
      // When the selection is a single item, the task log is shown first and the walk ends with
      // that item.
      break;
    }
    steps.Trace("Set selected item's project to" + project);
    SetProjectForItem(project, appointment, override, false);
  }
  if (result) {
    steps.Run([&] {
      // Shows the changed subjects in the calendar view at once.
      if (app_->ActiveExplorer()->CurrentView() != main_->Strings()->mTableViewName) {
        main_->ChangeViewToTable();
        main_->ChangeViewToCalendar();
      }
    });
  }
  unchanged.Tell();
  return result;
}

// Sets the project on every work-log activity the range filter selects, from the last to the
// first; override decides whether existing projects give way.
void TallyvaneAnalyser::SetProjectForRange(const std::string& project, Date fromdate, Date todate,
                                           bool override) {
  if (terminated_) return;
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "setprojectforitemrange", ":", mStepLabel);
  steps.Trace("Set project range to " + project);
  steps.SetLabel("setprojectrange");
  std::shared_ptr<outlook::MAPIFolder> folder;
  // A missing work log leaves folder null, so the restrict step below fails and the range is
  // listed as unread.
  steps.Run([&] { folder = WorkLogFolder(); });
  steps.SetLabel("format start");
  std::string filter;
  steps.Run([&] {
    steps.Trace("start: " + FilterDateTime(fromdate) + " end: " + FilterDateTime(todate));
    filter = RangeFilter(fromdate, todate);
  });
  steps.Run([&] { main_->GoToTasklog(false); });
  std::shared_ptr<outlook::Items> items;
  int count = 0;
  if (!steps.Run([&] {
        items = Required(folder.get()).Items()->Restrict(filter);
        count = items->Count();
      })) {
    UnreadLeft(steps, "(the activities of the range, which could not be read)");
  }
  for (int i = count; i >= 1 && !terminated_; --i) {
    if (auto item = ItemAt(steps, *items, i)) SetProjectForItem(project, item, override, false);
  }
  unchanged.Tell();
}

// Returns an empty optional when terminated or when the look-up failed, and an optional holding
// null when the look-up ran and found nothing. Otherwise it returns the item Find gave, as an
// appointment.
std::optional<TallyvaneAnalyser::AppointmentPtr> TallyvaneAnalyser::ReturnMatchingItem(const std::string& param,
                                                                                     Date paramDate) {
  if (terminated_) return std::nullopt;
  GuardedSteps steps(log_, mTraceInfo, "ReturnMatchingItem", ":", mStepLabel);
  AppointmentPtr result;
  // A look-up that failed is no answer: taken for "none", it would split an
  // activity or drop a detail.
  const bool looked = steps.Run([&] {
    auto folder = WorkLogFolder();
    std::string filter = LookupFilter(param, paramDate);
    steps.Trace("ReturnItem by " + param + ": " +
                platform::locale::FormatDate(paramDate, platform::locale::DateForm::kGeneralDate) +
                " search on: " + filter);
    result = outlook::AsAppointmentItem(folder->Items()->Find(filter));
  });
  if (!looked) return std::nullopt;
  steps.Trace(result != nullptr ? "found one" : "didn't find one");
  return result;
}
