/*
 * Implements the fake hub's setup, window registry and recorded forwarders. The constructor
 * initializes the string table, configuration and utilities, builds the window makers and toolbar
 * utilities from the add-in's own code, and keeps the default folder as calendar. AddExplorer and
 * the new-inspector subscription fill explorers and inspectors; RemoveExplorer and RemoveInspector
 * retire each entry through calls before dropping it. Other methods append a line to made and
 * answer from test-set members or from items in work_log.
 */
#include "tests/addin_explorer/fake_windows_hub.h"

#include <algorithm>

#include "addin-shared/entry_id.h"
#include "addin/core/activity_copy_mark.h"
#include "addin/explorer/explorer_makers.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/user_properties.h"

using platform::outlook::AppointmentItem;
using platform::outlook::Variant;

// toolbar_utils must be made after AddExplorerMakers, which fills the makers it comes from.
FakeWindowsHub::FakeWindowsHub(std::shared_ptr<platform::outlook::Application> application)
    : app(std::move(application)) {
  strings.Initialize();
  config.Initialize();
  common_utils.Initialize(&log, "Tallyvane", app->Version());
  utils.Initialize(&log, this);
  AddExplorerMakers(makers_);
  toolbar_utils = makers_.toolbar_utils();
  toolbar_utils->Initialize(&log, this);
  calendar = app->GetNamespace("MAPI")->GetDefaultFolder(9);
}

FakeWindowsHub::~FakeWindowsHub() {
  // The subscription is reset first, so a window opening during teardown makes no new handler.
  new_inspector_.Reset();
  for (auto& inspector : inspectors) inspector->Terminate();
  for (auto& explorer : explorers) explorer->Terminate();
}

// Numbers wrappers from 1 and lists each one before CreateToolbars, which is the hub's own attempt
// at the bars and may be refused.
std::shared_ptr<ExplorerWrapper> FakeWindowsHub::AddExplorer(
    const std::shared_ptr<platform::outlook::Explorer>& explorer) {
  std::shared_ptr<ExplorerWrapper> wrapper = makers_.explorer();
  wrapper->Initialize(&log, this, explorer, ++explorer_count);
  explorers.push_back(wrapper);
  wrapper->CreateToolbars();
  return wrapper;
}

void FakeWindowsHub::WatchNewInspectors() {
  new_inspector_ = app->Inspectors()->OnNewInspector.Subscribe(
      [this](const std::shared_ptr<platform::outlook::Inspector>& window) {
        // The handler's body runs as a HostCall on calls.
        HostCall call(calls);
        auto item = platform::outlook::AsAppointmentItem(window->CurrentItem());
        // A window that is not an appointment gets our toolbar removed and the standard toolbar
        // enabled, and gets no handler.
        if (item == nullptr) {
          toolbar_utils->RemoveMyToolbar(window, strings.mLogName);
          toolbar_utils->EnableStandardToolBar(window);
          return;
        }
        std::shared_ptr<InspectorWrapper> handler = makers_.inspector();
        // Each appointment window gets its own handler, numbered from 1 and kept alive by
        // inspectors.
        handler->Initialize(&log, this, window, item, ++inspector_count_);
        inspectors.push_back(handler);
      });
}

// Records the call even when the wrapper is not listed, and matches by address. The wrapper is
// retired through calls before the list lets go of it.
void FakeWindowsHub::RemoveExplorer(ExplorerWrapper* wrapper) {
  made.push_back("RemoveExplorer");
  auto it = std::find_if(explorers.begin(), explorers.end(), [&](const auto& e) { return e.get() == wrapper; });
  if (it == explorers.end()) return;
  calls.Retire(std::shared_ptr<void>(*it));
  explorers.erase(it);
}

// Drops the handler and every listed handler whose item has the same entry ID, so two windows on
// one item go together. Each one is retired before it leaves the list.
void FakeWindowsHub::RemoveInspector(InspectorWrapper* handler) {
  std::string id;
  if (auto item = handler->GetItem()) id = item->EntryID();
  std::erase_if(inspectors, [&](const std::shared_ptr<InspectorWrapper>& listed) {
    auto item = listed->GetItem();
    const bool drop = listed.get() == handler || (item != nullptr && SameEntryID(item->EntryID(), id));
    if (drop) calls.Retire(std::shared_ptr<void>(listed));
    return drop;
  });
}

void FakeWindowsHub::ShowSettingsForm(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) {
  // " owned" marks a call that came with an owning window, and the owner is kept only weakly.
  made.push_back("ShowSettingsForm " + project + (owningInsp == nullptr ? "" : " owned"));
  settings_owner = owningInsp;
}

namespace {

class FakeSetProjectDialog : public SetProjectDialog {
 public:
  explicit FakeSetProjectDialog(FakeWindowsHub& hub) : hub_(hub) {}
  void Initialise(ProjectsHub*, LogSink*) override { hub_.made.push_back("SetProjectDialog Initialise"); }
  void ShowMe(const std::string& project) override { hub_.made.push_back("SetProjectDialog ShowMe '" + project + "'"); }

 private:
  FakeWindowsHub& hub_;
};

}  // namespace

std::shared_ptr<SetProjectDialog> FakeWindowsHub::NewSetProjectDialog() {
  return std::make_shared<FakeSetProjectDialog>(*this);
}

// Clears the list first. It gives nullopt and an empty list when projects are unreadable;
// otherwise it appends the requested extras after the stored names, in add, none, all order, and
// returns the last index. Two names plus add give three entries and 2.
std::optional<int32_t> FakeWindowsHub::GetProjects(std::vector<std::string>& projArray, bool withAdd, bool withNoProject,
                                    bool withAllProjects) {
  projArray.clear();
  if (projects_unreadable) return std::nullopt;
  projArray = projects;
  if (withAdd) projArray.push_back(strings.mAddNewProject);
  if (withNoProject) projArray.push_back(strings.mNoProject);
  if (withAllProjects) projArray.push_back(strings.mAllProjects);
  return static_cast<int32_t>(projArray.size()) - 1;
}

std::string FakeWindowsHub::ValidateProject(const std::string& project) {
  // An empty result means accepted, and the '|' check runs before the reserved-name check.
  if (project.find('|') != std::string::npos) return strings.mErrorInvalidProjectChar;
  if (project == strings.mAddNewProject || project == strings.mNoProject) return strings.mErrorBadProjectName;
  return "";
}

bool FakeWindowsHub::UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                            const std::string& newPeopleRule) {
  made.push_back("UpdateorAddProjectRule " + project + " " + newSubRule + (newPeopleRule.empty() ? "" : " +people"));
  return true;
}

void FakeWindowsHub::ApplyProject(const std::string& project, int32_t numDays) {
  made.push_back("ApplyProject " + project + " " + std::to_string(numDays));
}

void FakeAnalyser::ApplyProject(const std::string& project, int32_t numDays) { hub_.ApplyProject(project, numDays); }

// An empty optional when the item has no user property of that name.
std::optional<Variant> FakeWindowsHub::GetAttribute(const std::string& attrib, const ItemPtr& item) {
  if (auto property = item->UserProperties()->Item(attrib)) return property->Value();
  return {};
}

std::optional<bool> FakeWindowsHub::IsOurItem(const ItemPtr& item) {
  return item->MessageClass() == strings.mFormClass;
}

// Adds a new form-class item to work_log, which must be set, copying start, end and subject. It
// marks the copy with its source when copiedFrom is given, then saves it.
std::shared_ptr<AppointmentItem> FakeWindowsHub::CreateCalendarDuplicate(const std::shared_ptr<AppointmentItem>& item,
                                                                         const std::string& copiedFrom) {
  made.push_back("CreateCalendarDuplicate");
  auto copy = platform::outlook::AsAppointmentItem(work_log->Items()->Add(strings.mFormClass));
  copy->SetStart(item->Start());
  copy->SetEnd(item->End());
  copy->SetSubject(item->Subject());
  if (!copiedFrom.empty()) MarkActivityCopy(*copy, copiedFrom);
  copy->Save();
  return copy;
}

bool FakeWindowsHub::RefreshCalendarItem(const std::shared_ptr<AppointmentItem>& item, const std::string& newProject,
                                         const std::string& newDescription, bool /*subjectOnly*/) {
  made.push_back("RefreshCalendarItem " + newProject + " " + newDescription);
  // The project goes to Mileage, the description to BillingInformation, and both to the subject:
  // "Acme" and "call" give "[Acme] call".
  item->SetMileage(newProject);
  item->SetBillingInformation(newDescription);
  item->SetSubject("[" + newProject + "] " + newDescription);
  return true;
}

void FakeWindowsHub::HandleProjectSetorChange(const std::shared_ptr<AppointmentItem>& /*item*/,
                                              const std::string& project) {
  made.push_back("HandleProjectSetorChange " + project);
}

bool FakeAnalyser::SetProjectForTickedItems(const std::string& project, bool override) {
  hub_.made.push_back("SetProjectForTickedItems " + project + (override ? " override" : ""));
  return hub_.set_project_result;
}

bool FakeAnalyser::SetProjectForSelectedCals(const std::string& project) {
  hub_.made.push_back("SetProjectForSelectedCals " + project);
  return hub_.set_project_result;
}

void FakeAnalyser::UntickTickedItems() { hub_.made.push_back("UntickTickedItems"); }

void FakeWindowsHub::ReportProblem(const std::string& body, platform::locale::Date day, bool /*All*/,
                                   bool cancelled) {
  // Only reports that were not cancelled are kept.
  if (!cancelled) problems.push_back({body, day});
}
