// The form-field half of the activity window: the controls of the page
// "Activity", the item's values at the last open or write, the change
// test, revert and write, the two lists, and the keyword rule learnt from
// the window.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/keyword_candidates.h"
#include "addin/explorer/tallyvane_inspector.h"
#include "addin/core/tallyvane_strings.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/user_properties.h"

using platform::outlook::Variant;
using platform::outlook::VariantText;

namespace {

constexpr char kContext[] = "TLInspector";

std::string TextOf(const Variant& value) { return VariantText(value); }

}  // namespace

void TallyvaneInspector::BindControls(GuardedSteps& steps) {
  std::string project_box;
  steps.Run([&] { project_box = Strings().mProjectComboBox; });
  const std::pair<Control*, std::string> controls[] = {
      {&ProjectComboBox, project_box}, {&DescCombo, "DescCombo"}, {&SubjectBox, "SubjectBox"},
      {&ApplicationBox, "ApplicationBox"}, {&PeopleBox, "PeopleBox"}, {&ApplyCheckBox, "ApplyCheckBox"},
      {&StartBox, "StartBox"}, {&EndBox, "EndBox"}};
  if (std::ranges::all_of(controls, [](const auto& control) { return *control.first != nullptr; })) return;
  std::shared_ptr<platform::outlook::FormPage> page;
  steps.Run("set up editpagecontrols", [&] { page = mInspector->ModifiedFormPages(Strings().mMainPageName); });
  mStepLabel = "set controls up";
  for (const auto& [member, name] : controls) {
    if (*member != nullptr) continue;
    steps.Run([&, member = member, &name = name] { *member = Required(page.get()).Controls(name); });
  }
}

bool TallyvaneInspector::IsAnyDataChanged() {
  GuardedSteps steps(mLog, kContext, "Bind error ", " ", mStepLabel);
  BindControls(steps);
  return IsUnbound() || IsBound();
}

bool TallyvaneInspector::IsBound() {
  GuardedSteps steps(mLog, kContext, "IsBound error ");
  steps.Run([&] { Trace("IsBoundData to write? " + ProjectValue()); });
  // A comparison that cannot be made counts as a change.
  const bool changed =
      steps.Test([&] { return ProjectValue() != mOldProject; }) ||
      steps.Test([&] { return TextOf(Required(DescCombo.get()).Value()) != mOldKeyword; }) ||
      steps.Test([&] { return Required(SubjectBox.get()).Text() != mOldDescription; }) ||
      steps.Test([&] { return Required(PeopleBox.get()).Text() != mOldPeople; }) ||
      steps.Test([&] { return Required(StartBox.get()).Value() != mOldStart; }) ||
      steps.Test([&] { return Required(EndBox.get()).Value() != mOldEnd; });
  if (changed) Trace("bound data changed");
  return changed;
}

bool TallyvaneInspector::ReverseAll() {
  ReverseUnbound();
  return ReverseBound();
}

void TallyvaneInspector::ReverseUnbound() { Trace("ReverseUnbound mOldProject: " + mOldProject); }

bool TallyvaneInspector::ReverseBound() {
  GuardedSteps steps(mLog, kContext, "ReverseBound error ");
  Trace("Reversebound");
  if (!old_bound_read_ || !old_keyword_read_) {
    Trace("saved values not all read: nothing put back");
    return false;
  }
  steps.Run([&] { Trace("Item description before: " + Required(SubjectBox.get()).Text()); });
  bool reverted = steps.Run([&] { Required(SubjectBox.get()).SetText(mOldDescription); });
  steps.Run([&] { Trace("Item description aft: " + Required(SubjectBox.get()).Text()); });
  reverted = steps.Run([&] { Required(PeopleBox.get()).SetText(mOldPeople); }) && reverted;
  reverted = steps.Run([&] { Required(StartBox.get()).SetValue(mOldStart); }) && reverted;
  reverted = steps.Run([&] { Required(EndBox.get()).SetValue(mOldEnd); }) && reverted;
  reverted = steps.Run([&] { Required(DescCombo.get()).SetValue(mOldKeyword); }) && reverted;
  return steps.Run([&] { Required(ProjectComboBox.get()).SetValue(mOldProject); }) && reverted;
}

void TallyvaneInspector::ResetAll() {
  ResetUnbound();
  ResetBound();
  ResetKeys();
}

void TallyvaneInspector::ResetUnbound() { Trace("ResetUnbound mOldProject: " + mOldProject); }

void TallyvaneInspector::ResetBound() {
  GuardedSteps steps(mLog, kContext, "ResetBound error ");
  bool read = steps.Run([&] {
    mOldProject = SavedText("Project");
    Trace("mOldProject: " + mOldProject);
  });
  read = steps.Run([&] { mOldDescription = SavedText("Description"); }) && read;
  read = steps.Run([&] { mOldPeople = SavedText("People"); }) && read;
  read = steps.Run([&] { mOldStart = platform::outlook::VariantDate{Required(mCurrentItem.get()).Start()}; }) && read;
  read = steps.Run([&] { mOldEnd = platform::outlook::VariantDate{Required(mCurrentItem.get()).End()}; }) && read;
  old_bound_read_ = read;
  ResetKeys();
}

void TallyvaneInspector::ResetKeys() {
  GuardedSteps steps(mLog, kContext, "ResetKeys error ");
  old_keyword_read_ = steps.Run([&] { mOldKeyword = SavedText("Keyword"); });
  Trace("ResetKeys mOldProject: " + mOldProject);
}

std::string TallyvaneInspector::SavedText(const char* property) {
  std::optional<Variant> value = Required(mMain).GetAttribute(property, mCurrentItem);
  if (!value) throw std::runtime_error(std::string("cannot read ") + property);
  return TextOf(*value);
}

void TallyvaneInspector::InitUnbound() {
  GuardedSteps steps(mLog, kContext, "InitUnbound error ");
  steps.Run([&] {
    const std::string type = TextOf(Required(mMain).GetAttribute("Type", mCurrentItem).value_or(Variant()));
    Required(ApplicationBox.get()).SetText(type);
    Trace("Type: " + type);
  });
}

bool TallyvaneInspector::ClearKeywordProperties() {
  GuardedSteps steps(mLog, kContext, "ClearKeywordProperties error ");
  steps.Run([&] {
    mCurrentItem->UserProperties()->Required("Keyword")->SetValue(Variant(Strings().mSelectAKeyword));
  });
  // Tried once more when it fails: a tick left set is saved with the item,
  // and the window's next save would apply its project to past days again
  // without the user asking.
  const bool cleared = ReadAgainOnFailure(
      steps, [&] { mCurrentItem->UserProperties()->Required("ApplyPast")->SetValue(Variant(false)); });
  // The keyword box shows the reset value now: taken as the saved one, the
  // save that follows finds nothing to write a second time.
  ResetKeys();
  return cleared;
}

bool TallyvaneInspector::WriteBound() {
  GuardedSteps steps(mLog, kContext, "writebound error ", " ", mStepLabel);
  Trace("Writebound");
  bool refreshed = false;
  steps.Run("refreshcalitem", [&] {
    refreshed =
        Required(mMain).RefreshCalendarItem(mCurrentItem, ProjectValue(), Required(SubjectBox.get()).Text(), false);
  });
  // Written only in part: the saved values stay as they were, so that the
  // window still counts the user's edit as a change.
  if (!refreshed) return false;
  SaveRules();
  const bool day_written = steps.Run([&] {
    const Variant start = Required(StartBox.get()).Value();
    if (start == mOldStart) return;
    // The day of the new start, at midnight; "StartTime" keeps its text.
    const Variant day = platform::outlook::VariantDate{std::floor(std::get<platform::outlook::VariantDate>(start).serial)};
    auto property = mCurrentItem->UserProperties()->Required("Day");
    if (property->Value() != day) property->SetValue(day);
  });
  if (!day_written) return false;
  ResetBound();
  return true;
}

void TallyvaneInspector::WriteUnbound() {
  Trace("writeunbound");
  Trace("writeUnbound reset and exit");
  ResetUnbound();
}

void TallyvaneInspector::SaveRules() {
  GuardedSteps steps(mLog, kContext, "Save rules error ", " ", mStepLabel);
  Trace("Save rules");
  mStepLabel = "start";
  Trace("Desc update?");
  steps.Run([&] {
    const std::string keyword = TextOf(Required(DescCombo.get()).Value());
    if (keyword == Strings().mSelectAKeyword || keyword == mOldKeyword) return;
    Trace("new desc rule: " + keyword);
    Trace("add desc rule");
    const std::string rule = KeywordRule(keyword);
    // Blanks and quotes alone would make a rule that matches every activity.
    if (MatchesEverything(rule)) return;
    Required(mMain).UpdateorAddProjectRule(ProjectValue(), rule, "");
  });
  mStepLabel = "exit save rules";
}

void TallyvaneInspector::UpdateProjectDropdown() {
  if (terminated_) return;
  GuardedSteps steps(mLog, kContext, "UpdateProjectDropdown error ", " ", mStepLabel);
  Trace("UpdateProjectDropdown");
  std::vector<std::string> projects;
  steps.Run("Call GetProjects", [&] {
    if (!Required(mMain).GetProjects(projects, true, true, false)) throw std::runtime_error("no projects");
  });
  // A box not found as the window opened is looked up now: the list that
  // the settings dialog refreshes reaches it all the same.
  BindControls(steps);
  // A failed read goes on to set the list, as every step goes on after a
  // failure: the window then offers what the read gave.
  steps.Run("Set list", [&] {
    Required(ProjectComboBox.get()).Clear();
    ProjectComboBox->SetList(projects);
  });
}

void TallyvaneInspector::UpdateFormDropdowns() {
  if (terminated_) return;
  GuardedSteps steps(mLog, kContext, "UpdateFormDropdowns error ");
  Trace("UpdateFormDropdowns");
  UpdateProjectDropdown();
  std::string description, application, people;
  steps.Run([&] { description = Required(SubjectBox.get()).Text(); });
  steps.Run([&] { application = Required(ApplicationBox.get()).Text(); });
  steps.Run([&] { people = Required(PeopleBox.get()).Text(); });
  if (!people.empty()) {
    Trace("before: " + description);
    Trace("replace: " + std::string(" - ") + people);
    Trace("after: " + DescriptionWithoutPeople(description, people));
  }
  Trace("populate the description dropdown");
  std::string placeholder;
  steps.Run([&] { placeholder = Strings().mSelectAKeyword; });
  for (const auto& entry : KeywordCandidates(description, application, people, placeholder)) {
    steps.Run([&] { Required(DescCombo.get()).AddItem(entry); });
  }
  steps.Run([&] { mOldKeyword = TextOf(Required(DescCombo.get()).Value()); });
}
