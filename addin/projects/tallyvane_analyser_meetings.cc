// TallyvaneAnalyser: projects on the user's own calendar meetings, and the
// analysis page.
#include <optional>
#include <utility>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/projects/tallyvane_analyser.h"
#include "addin/projects/unchanged_items.h"
#include "platform/fso/text_stream.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/outlook/selection.h"
#include "platform/outlook/user_properties.h"

namespace outlook = platform::outlook;

namespace {

// Outlook's own control on the "Standard" bar that is run before a single
// occurrence of a series is changed.
constexpr int kStandardBarControl = 5497;

// The next search starts after the inserted text, so a replacement holding `from` is not replaced
// again: replacing "#A#" with "x#A#" in "#A#" gives "x#A#" once.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// Walks the selection from the last to the first. Only an appointment that IsOurItem answers false
// for is taken as a meeting, and each one handled is also passed to UpdateorAddProject.
bool TallyvaneAnalyser::SetProjectForSelectedCals(const std::string& project) {
  if (terminated_) return false;
  UnchangedItems unchanged(unchanged_, terminated_);
  GuardedSteps steps(log_, mTraceInfo, "setprojectfortickedcalitems", ":", mStepLabel);
  steps.SetLabel("setprojectcals");
  steps.Trace("selected cals?");
  bool refused = true;
  // Starts true, so a check that fails stops the operation with false before any selection is
  // read.
  steps.Run([&] { refused = IsRefusedName(project, steps); });
  if (refused) return false;
  bool handled = false;
  std::shared_ptr<outlook::Selection> selection;
  steps.Run([&] { selection = Required(app_->ActiveExplorer().get()).Selection(); });
  int count = 0;
  steps.Run([&] { count = selection != nullptr ? selection->Count() : 0; });
  // Selected items that could not be told meetings or activities: named as
  // left unchanged when meetings were handled, else the activities' walk
  // reads them again.
  std::vector<AppointmentPtr> untold;
  for (int i = count; i >= 1 && !terminated_; --i) {
    AppointmentPtr meeting;
    std::optional<bool> ours = true;
    if (!steps.Run([&] {
          auto item = selection->Item(i);
          meeting = outlook::AsAppointmentItem(item);
          if (meeting != nullptr) ours = main_->IsOurItem(item);
        }) ||
        !ours) {
      untold.push_back(meeting);
      continue;
    }
    // Only what is known to be no activity is taken for a meeting.
    if (meeting == nullptr || *ours) continue;
    handled = true;
    SetMeetingProject(project, meeting, steps);
    // Precedence "2" is the one the project store files under Medium.
    steps.Run([&] { main_->UpdateorAddProject(project, "", "", "", "2", false, true); });
  }
  // With no meeting handled, the selection is read again as activities with override, and the
  // untold items are not named here.
  if (!handled) {
    const bool selected = SetProjectForSelectedItems(project, true);
    unchanged.Tell();
    return selected;
  }
  for (const AppointmentPtr& item : untold) {
    // A null entry was lost before its type was known, so it is named by the generic text.
    if (item == nullptr) UnreadLeft(steps);
    else LeftUnchanged(item, steps);
  }
  steps.Run([&] {
    // Setting the view to itself shows the new subjects.
    auto explorer = app_->ActiveExplorer();
    explorer->SetCurrentView(explorer->CurrentView());
  });
  unchanged.Tell();
  return true;
}

// First reads whether the meeting recurs, and runs the Standard-bar control for a single selected
// occurrence. Then it switches to the series master, reads the old project and the subject, writes
// both and saves. A failed read at any stage names the item and writes nothing.
void TallyvaneAnalyser::SetMeetingProject(const std::string& project, const AppointmentPtr& meeting,
                                          GuardedSteps& steps) {
  bool recurring = false;
  if (!steps.Run([&] { recurring = meeting->IsRecurring(); })) {
    LeftUnchanged(meeting, steps);
    return;
  }
  if (recurring) {
    steps.Run([&] {
      // The control runs only when exactly one item is selected; otherwise the master is still
      // used below.
      if (app_->ActiveExplorer()->Selection()->Count() != 1) return;
      std::shared_ptr<platform::office::CommandBar> bar;
      // A missing bar ends the step without failing it, so nothing is logged.
      try {
        bar = app_->ActiveExplorer()->CommandBars()->Item("Standard");
      } catch (const std::exception&) {
        return;  // no "Standard" bar: nothing to run
      }
      // This label stays on every later step of the operation until the next SetLabel.
      steps.SetLabel("Find help");
      auto controls = bar->Controls();
      for (int k = 1; k <= controls->Count(); ++k) {
        auto control = controls->Item(k);
        if (control->Id() == kStandardBarControl) {
          steps.Trace("found help");
          control->Execute();
          break;
        }
      }
    });
  }
  steps.Trace("try to set project");
  AppointmentPtr target = meeting;
  if (recurring && !steps.Run([&] {
        auto master = meeting->GetRecurrencePattern()->Parent();
        if (master == nullptr) throw step_error::ObjectNotSet();
        target = master;
        steps.Trace("use parent for recurring");
      })) {
    // The occurrence alone must not take what the series should.
    LeftUnchanged(meeting, steps);
    return;
  }
  // The old project and the subject are read before anything is written,
  // so that the property and the prefix change together or not at all.
  std::shared_ptr<outlook::UserProperties> properties;
  std::shared_ptr<outlook::UserProperty> property;
  std::optional<std::string> previous;
  std::string subject;
  if (!steps.Run("UserProps", [&] { properties = target->UserProperties(); }) || !steps.Run("attrib", [&] {
        property = Required(properties.get()).Item("Project");
        if (property == nullptr) return;
        previous = outlook::VariantText(property->Value());
        steps.Trace("existing project: " + *previous);
      }) || !steps.Run([&] { subject = target->Subject(); })) {
    LeftUnchanged(target, steps);
    return;
  }
  // Strips the old prefix so it is not doubled: with previous "Alpha", subject "[Alpha] Weekly"
  // becomes "[Beta] Weekly" for project Beta. A subject without the old prefix keeps all its text,
  // so "Weekly" becomes "[Beta] Weekly".
  if (previous) {
    std::string old_prefix = "[" + *previous + "] ";
    if (subject.rfind(old_prefix, 0) == 0) subject.erase(0, old_prefix.size());
  }
  // The subject is set only when the property was. written is true only when both were set;
  // otherwise SaveWhole drops the property set alone.
  const bool written = steps.Run("value", [&] {
    if (property == nullptr) property = properties->Add("Project", outlook::kOlText, true);
    property->SetValue(project);
  }) && steps.Run([&] { target->SetSubject("[" + project + "] " + subject); });
  SaveWhole(target, written, steps);
}

// When the template cannot be opened, page stays empty and an empty Analysis.html is still
// written.
void TallyvaneAnalyser::Display(const std::string& day, const std::string& startTime, const std::string& endTime,
                                const std::string& timeAtPC, const std::string& timeInMeetings, int32_t numTasks,
                                const std::string& alert, const std::string& feedback) {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "Display", ":", mStepLabel);
  steps.SetLabel("OpenDataFile");
  steps.Trace("display data");
  std::string page;
  steps.Run([&] {
    auto& utils = Required(main_->CommonUtils());
    if (auto file = utils.OpenDataFile("analysistemplate.html", false, 1)) {
      page = file->ReadAll();
      steps.Trace("read contents");
      file->Close();
    }
  });
  const std::pair<const char*, std::string> fields[] = {
      {"#DAY#", day},           {"#STARTTIME#", startTime},      {"#ENDTIME#", endTime},
      {"#TIMEATPC#", timeAtPC}, {"#TIMEINMEETINGS#", timeInMeetings}, {"#NUMTASKS#", std::to_string(numTasks)},
      {"#ALERT1#", alert},      {"#FEEDBACK1#", feedback},
  };
  // Placeholders are replaced in the listed order, so a value holding a later placeholder, such as
  // an alert holding "#FEEDBACK1#", is replaced again. numTasks 7 becomes "7".
  for (const auto& [placeholder, value] : fields) ReplaceAll(page, placeholder, value);
  steps.Run([&] {
    auto file = Required(main_->CommonUtils()).OpenDataFile("Analysis.html", true, 2);
    Required(file.get()).Write(page);
    file->Close();
  });
}
