// Changing activity items after they were made: merging a detail record
// into an item, bringing the subject in line after a project or
// description change, and copying an ordinary appointment into an
// activity item.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/worklog/imported_description.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/outlook.h"

using platform::outlook::kOlDiscard;
using platform::outlook::VariantText;

namespace {
const char kLineBreak[] = "\r\n";

// A browser page's description holds its address; secure pages count too,
// or their items would lose the address to the first detail.
bool HoldsPageAddress(const std::string& description) {
  return description.find("http:") != std::string::npos || description.find("https:") != std::string::npos;
}
}  // namespace

bool TallyvaneWorkLog::ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                                             const std::string& newApplication, std::string& newProject,
                                             const std::string& newContacts, Date, Date,
                                             const std::optional<std::string>& newBody) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "ExtraCalendarInfo error ", ":", mStepLabel);
  TallyvaneStrings& strings = Required(main_->Strings());
  steps.Run([&] {
    steps.Trace("add xtra info to: " + item->Subject() + "start " +
                platform::locale::FormatDate(item->Start(), platform::locale::DateForm::kGeneralDate) + " end " +
                platform::locale::FormatDate(item->End(), platform::locale::DateForm::kGeneralDate));
  });
  steps.SetLabel("new detail");
  bool open = false;
  steps.Run([&] { open = main_->IsInspector(item); });
  if (open) return true;
  // The merge is saved whole or not at all: a call of it that fails leaves
  // the item as the store holds it, for the import to read the detail
  // again. A property the item lacks is no failure: it is not written.
  const auto unsaved = [&] {
    steps.Trace("detail not merged: item left unsaved");
    steps.Run([&] { item->Close(kOlDiscard); });
    return false;
  };
  // A body the import could not read is left as it is, never replaced by
  // the list of details alone.
  if (newBody && !steps.Run([&] { item->SetBody(strings.mDetailStart + kLineBreak + *newBody); })) return unsaved();

  std::shared_ptr<platform::outlook::UserProperties> properties;
  std::shared_ptr<platform::outlook::UserProperty> description;
  std::string old_description;
  if (!steps.Run("UserProps", [&] { properties = item->UserProperties(); }) ||
      !steps.Run("attrib", [&] { description = Required(properties.get()).Item("Description"); }) ||
      !steps.Run("value", [&] { if (description) old_description = VariantText(description->Value()); })) {
    return unsaved();
  }
  // A description the user gave the item stays, as at a continuation: the
  // detail joins the body alone.
  bool edited = false;
  if (!steps.Run("edited", [&] { edited = UserDescription(*properties).has_value(); })) return unsaved();
  const bool first_detail = !edited && old_description.rfind(strings.mDescriptionVariousIncluding, 0) != 0 &&
                            !HoldsPageAddress(old_description);
  if (first_detail) {
    steps.Trace("replace desc a: " + old_description);
    std::string including = strings.mDescriptionVariousIncluding + newDescription;
    std::string subject_text = CreateSubject("", newApplication, newDescription);
    std::string project_value;
    const bool rewritten =
        steps.Run([&] {
          if (description == nullptr) return;
          description->SetValue(including);
          RecordImportedDescription(*properties, including);
        }) && steps.Run([&] {
          auto people = properties->Item("People");
          if (people == nullptr || newContacts.empty()) return;
          const std::string old_people = VariantText(people->Value());
          people->SetValue(old_people.empty() ? newContacts : newContacts + ";" + old_people);
        }) && steps.Run([&] { newProject = AcceptedProject(newProject, subject_text); }) && steps.Run([&] {
          project_value = newProject;
          auto project = properties->Item("Project");
          if (project == nullptr) return;
          project->SetValue(newProject);
          project_value = VariantText(project->Value());
        }) && RefreshCalendarItem(item, project_value, including, false);
    if (!rewritten) return unsaved();
    HandleProjectSetorChange(item, newProject);
  }
  steps.Trace("save and close");
  if (!steps.Run([&] { item->Save(); })) return unsaved();
  steps.Run([&] { item->Close(kOlDiscard); });
  return true;
}

bool TallyvaneWorkLog::RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                           const std::string& newDescription, bool subjectOnly) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "RefreshCalendarItem error ", ":", mStepLabel);
  std::string old_project, old_description;
  // Old values that cannot be read count as changed: writing them again
  // costs nothing.
  steps.Run("got item properties", [&] {
    old_project = item->Mileage();
    old_description = item->BillingInformation();
  });
  steps.Trace("RefreshCalendarItem : " + newDescription);
  steps.SetLabel("compare values");
  steps.Trace("old: " + old_project + " new: " + newProject);
  bool project_changed = false;
  bool written = true;
  if (!subjectOnly && newProject != old_project) {
    steps.Trace("Project has changed");
    steps.Run([&] { main_->UpdateorAddProject(newProject, "", "", "", "2", false, true); });
    written = steps.Run([&] { item->SetMileage(newProject); });
    project_changed = true;
  }
  steps.Trace("RefreshCalendarItem oldDesc : " + old_description);
  if (newDescription == old_description && !project_changed) return written;
  // The subject is built on the application, so one that cannot be read
  // leaves the subject and description as they were.
  std::string application;
  if (!steps.Run("get item properties", [&] {
        auto type = item->UserProperties()->Item("Type");
        if (type != nullptr) application = VariantText(type->Value());
      })) {
    return false;
  }
  return steps.Run([&] { item->SetSubject(CreateSubject(newProject, application, newDescription)); }) &&
         steps.Run([&] { item->SetBillingInformation(newDescription); }) && written;
}

WorkLog::AppointmentPtr TallyvaneWorkLog::CreateCalendarDuplicate(const AppointmentPtr& toDuplicate, bool display,
                                                                  bool save, const std::string& copiedFrom) {
  if (terminated_) return nullptr;
  GuardedSteps steps(log_, mTraceInfo, "create dupe now error ", ":", mStepLabel);
  Date start = 0, end = 0;
  std::string subject, project;
  std::optional<std::string> body;
  // The copy is made of what the appointment holds or not at all: a read
  // that fails is tried once more, and a second failure makes no copy (the
  // appointment stays as it is). The body alone may be missing, when the
  // e-mail guard keeps it.
  const auto read_source = [&] {
    std::shared_ptr<platform::outlook::UserProperties> properties;
    project.clear();
    body.reset();
    if (!steps.Run([&] {
          start = toDuplicate->Start();
          end = toDuplicate->End();
          steps.Trace("Create dupe now for: " +
                      platform::locale::FormatDate(start, platform::locale::DateForm::kGeneralDate) + " to " +
                      platform::locale::FormatDate(end, platform::locale::DateForm::kGeneralDate));
        }) ||
        !steps.Run([&] { subject = toDuplicate->Subject(); }) ||
        !steps.Run("UserProps", [&] { properties = toDuplicate->UserProperties(); }) ||
        !steps.Run("attrib", [&] {
          auto property = Required(properties.get()).Item("Project");
          if (property == nullptr) return;
          project = VariantText(property->Value());
          steps.Trace("existing project: " + project);
        })) {
      return false;
    }
    if (main_->mSecurityPopups || steps.Attempt([&] { body = toDuplicate->Body(); })) return true;
    steps.Trace("create dupe now error " + steps.failure().description + ":" + mStepLabel);
    if (steps.failure().number != platform::outlook::kErrorGuardRefused) return false;
    NoteGuardRefusal(steps, "security exception on errorreport");
    return true;
  };
  if (!read_source() && !read_source()) {
    steps.Trace("the appointment could not be read: no copy made");
    return nullptr;
  }
  steps.Run("attrib", [&] {
    if (project.empty()) return;
    // Drop the "[" project "] " that the subject starts with.
    size_t prefix = project.size() + 3;
    if (subject.size() < prefix) throw step_error::InvalidArgument("subject shorter than its project prefix");
    subject = subject.substr(prefix);
  });
  int32_t minutes = static_cast<int32_t>(platform::locale::DiffMinutes(start, end));
  AppointmentPtr copy =
      AddActivityItem(project, subject, "", "", minutes, start, end, "", display, save, copiedFrom);
  if (copy == nullptr) return nullptr;
  if (body) steps.Run([&] { copy->SetBody(*body); });
  if (save) steps.Run([&] { copy->Save(); });
  if (!display) steps.Run([&] { copy->Close(kOlDiscard); });
  return copy;
}
