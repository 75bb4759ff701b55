// What follows once a project is set on an activity item: the rule learned
// from a named Office document, the link to the contact manager's history,
// applying a project whose rules match, and the contact manager's business
// projects.
#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "platform/outlook/outlook.h"

using platform::outlook::kOlDiscard;
using platform::outlook::kOlText;
using platform::outlook::VariantText;

namespace {

constexpr char kHistoryClass[] = "IPM.Activity.BCM";

// Office's names for a document not yet saved under a name of its own.
bool IsDefaultDocumentName(const std::string& name) {
  struct DefaultName {
    const char* start;
    size_t max_length;
  };
  static const DefaultName kDefaults[] = {
      {"Document ", 11}, {"Book ", 7}, {"Untitled", std::string::npos}, {"Presentation", 14}};
  for (const auto& candidate : kDefaults) {
    if (name.rfind(candidate.start, 0) == 0 && name.size() <= candidate.max_length) return true;
  }
  return false;
}

}  // namespace

void TallyvaneWorkLog::HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) {
  if (terminated_) return;
  TallyvaneStrings& strings = Required(main_->Strings());
  if (project == strings.mNoProject) return;
  GuardedSteps steps(log_, mTraceInfo, "HandleProjectSetorChange error ", ":", mStepLabel);
  std::string application, description, companies;
  // The item is written already: a read that fails here once would leave
  // its document's rule unlearned for good, so it is read once more.
  steps.SetLabel("set properties");
  const bool read = ReadAgainOnFailure(steps, [&] {
    application.clear();
    description.clear();
    auto properties = item->UserProperties();
    if (auto type = properties->Item("Type")) application = VariantText(type->Value());
    if (auto desc = properties->Item("Description")) description = VariantText(desc->Value());
  });
  if (!read) steps.Trace("application and description not read: no rule learned");
  steps.Trace("check if app matches");
  steps.Run([&] { companies = item->Companies(); });
  if (companies == project) return;

  bool office = application.find(strings.mApplicationExcel) != std::string::npos ||
                application.find(strings.mApplicationPPT) != std::string::npos ||
                application.find(strings.mApplicationWord) != std::string::npos;
  if (office) {
    steps.Trace("is office app");
    bool quoted = description.size() >= 2 && description.front() == '"' &&
                  description.rfind('"') == description.size() - 1;
    if (quoted) {
      steps.Trace("is quoted");
      std::string name = description.substr(1, description.size() - 2);
      if (!IsDefaultDocumentName(name)) {
        steps.Trace("create new rule and apply forward");
        std::string keyword = "\"" + CreateSubject("", application, description) + "\"";
        // The project store adds a project it lacks: only a valid name may
        // get that far, and a keyword the project has is not sent again.
        std::string reason, rule;
        steps.Run([&] { reason = main_->ValidateProject(project); });
        steps.Run([&] { rule = main_->GetProjectSubRule(project); });
        bool known = rule.find(keyword) != std::string::npos;
        bool learned = false;
        if (reason.empty() && !known) {
          steps.Run([&] { learned = main_->UpdateorAddProjectRule(project, keyword, ""); });
        }
        if (!learned && !known) steps.Trace("rule not learned: " + keyword);
      }
    }
  }
  if (mBCMFolder != nullptr) LinkToContactManager(steps, item, project);
}

void TallyvaneWorkLog::LinkToContactManager(GuardedSteps& steps, const AppointmentPtr& item,
                                            const std::string& project) {
  TallyvaneStrings& strings = Required(main_->Strings());
  std::string companies;
  steps.Run([&] { companies = item->Companies(); });
  if (!companies.empty()) {
    // Only the history item this link made goes: one of the history class
    // that points back at this activity. Anything else at that id stays.
    std::string activity_id, history_id;
    steps.Run("trace item", [&] {
      activity_id = item->EntryID();
      history_id = item->NetMeetingDocPathName();
    });
    steps.Trace("find hist item: " + history_id);
    std::shared_ptr<platform::outlook::Item> history;
    steps.Run("find item", [&] {
      history = Required(ns_.get()).GetItemFromID(history_id, Required(mBCMHistoryFolder.get()).StoreID());
    });
    bool ours = false;
    steps.Run([&] {
      if (history == nullptr || history->MessageClass() != kHistoryClass) return;
      auto link = history->UserProperties()->Item("LinkToOriginal");
      ours = link != nullptr && SameEntryID(VariantText(link->Value()), activity_id);
    });
    if (ours) {
      steps.Trace("Delete it: " + history->Subject());
      steps.Run("delete item", [&] { history->Delete(); });
    } else {
      steps.Trace("not our history item: left alone");
    }
    steps.Run([&] { item->SetNetMeetingDocPathName(""); });
  }
  const std::string& suffix = strings.mBCMSuffix;
  if (project.size() < suffix.size() || project.find(suffix) == std::string::npos) return;
  std::string business = project.substr(0, project.size() - static_cast<size_t>(strings.mBCMSuffixLen));
  steps.SetLabel("set folders");
  steps.Trace("Project to find: " + business);
  std::shared_ptr<platform::outlook::Item> business_project;
  steps.Run("find proj", [&] {
    auto items = Required(mBCMProjectsFolder.get()).Items();
    for (int i = 1; i <= items->Count() && business_project == nullptr; ++i) {
      auto candidate = items->Item(i);
      if (candidate->Subject() == business) business_project = candidate;
    }
  });
  steps.SetLabel("found proj");
  if (business_project == nullptr) {
    steps.Trace("Not found Project");
    return;
  }
  steps.Trace("Found Project");
  // The history item points back at the activity by its EntryID, which a
  // new activity has only once stored: it is stored first (its caller
  // stores it right after in any case).
  steps.Run([&] {
    if (item->EntryID().empty()) item->Save();
  });
  std::shared_ptr<platform::outlook::JournalItem> history;
  steps.Run("create history item", [&] {
    history = platform::outlook::AsJournalItem(Required(mBCMHistoryFolder.get()).Items()->Add(kHistoryClass));
    auto& entry = Required(history.get());
    entry.SetSubject(item->Subject());
    entry.SetStart(item->Start());
    entry.SetDuration(item->Duration());
    entry.SetType("Meeting");
    entry.SetCompanies(business);
    entry.SetBody(item->Body());
  });
  steps.Run([&] {
    auto properties = Required(history.get()).UserProperties();
    if (properties->Item("Parent Entity EntryID") == nullptr) {
      steps.Trace("set parent");
      steps.SetLabel("set parent");
      properties->Add("Parent Entity EntryID", kOlText, false)->SetValue(business_project->EntryID());
    }
    if (properties->Item("LinkToOriginal") == nullptr) {
      steps.Trace("set link");
      steps.SetLabel("set link");
      auto link = properties->Add("LinkToOriginal", kOlText, false);
      link->SetValue(item->EntryID());
      steps.Trace("LinktoOriginal property set to " + VariantText(link->Value()));
    }
  });
  steps.Trace("save history item and close");
  steps.Run([&] {
    auto& entry = Required(history.get());
    entry.Save();
    item->SetCompanies(project);
    item->SetNetMeetingDocPathName(entry.EntryID());
    steps.Trace("companies: " + item->Companies() + "NMDPN: " + item->NetMeetingDocPathName());
    entry.Close(kOlDiscard);
  });
  steps.Run([&] {
    if (main_->GetProjectBillableRule(project)) {
      steps.Trace("make billable");
      item->SetCategories("Billable");
    }
  });
  steps.SetLabel("save journal");
}

bool TallyvaneWorkLog::ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "applyproject error ", " ", mStepLabel);
  std::shared_ptr<platform::outlook::UserProperties> properties;
  std::shared_ptr<platform::outlook::UserProperty> project_property;
  std::string application, description, current;
  // Whether the rules match is told from the whole text only: a part that
  // could not be read leaves the item as it is, and the caller learns so.
  const bool read = steps.Run("set properties", [&] {
    properties = item->UserProperties();
    if (auto type = properties->Item("Type")) application = VariantText(type->Value());
  }) && steps.Run([&] {
    if (auto text = properties->Item("Description")) description = VariantText(text->Value());
  }) && steps.Run([&] {
    project_property = properties->Item("Project");
    if (project_property != nullptr) current = VariantText(project_property->Value());
  });
  if (!read) throw step_error::InvalidArgument("the item could not be read");
  // An item without a project is no activity.
  if (project_property == nullptr || current == project) return false;
  steps.Trace("check if project matches");
  bool matches = false;
  steps.Run([&] { matches = main_->IsProject(project, CreateSubject("", application, description), ""); });
  if (!matches) return false;
  steps.Trace("project matches");
  const char* kPartWritten = "the item was written only in part";
  if (!steps.Run([&] { project_property->SetValue(project); })) throw step_error::InvalidArgument(kPartWritten);
  steps.Trace("refresh project");
  if (!RefreshCalendarItem(item, project, description, false)) throw step_error::InvalidArgument(kPartWritten);
  return true;
}

void TallyvaneWorkLog::InitBCMProjects() {
  if (terminated_ || mBCMFolder == nullptr) return;
  GuardedSteps steps(log_, mTraceInfo, "INITBCM error ", ":", mStepLabel);
  steps.SetLabel("find proj");
  if (!main_->mHandleBCM) return;
  steps.Run([&] {
    auto items = Required(mBCMProjectsFolder.get()).Items();
    for (int i = items->Count(); i >= 1; --i) {
      auto business = items->Item(i);
      steps.Trace("BCM Project item: " + business->Subject());
      steps.Run([&] {
        main_->UpdateorAddProject(business->Subject() + Required(main_->Strings()).mBCMSuffix, "", "", "", "2",
                                  false, true);
      });
    }
  });
}
