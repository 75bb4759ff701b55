// The hub as the projects' classes see it, for tests: the real core
// services on the test's registry and data folder, a recording log, a real
// project manager and analyser behind the forwarders, and a work log made
// of plain recordings over an Outlook stand-in folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin/hub/projects_service.h"
#include "addin/projects/projects_makers.h"
#include "addin/projects/tallyvane_project_manager.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/user_properties.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_shared/fake_core_services.h"

class FakeProjectsHub : public FakeCoreServices<ProjectsHub> {
 public:
  // The core services are initialized before the manager is given this hub and the recording log;
  // the manager gets no application or namespace.
  FakeProjectsHub() {
    InitializeCoreServices();
    manager.Initialize(this, nullptr, nullptr, &log);
  }
  ~FakeProjectsHub() override { manager.Terminate(); }
  // Copying is deleted because the manager was given this object's address.
  FakeProjectsHub(const FakeProjectsHub&) = delete;
  FakeProjectsHub& operator=(const FakeProjectsHub&) = delete;

  // The manager comes from the project_manager maker that AddProjectsMakers registers, not from
  // direct construction.
  static std::shared_ptr<TallyvaneProjectManager> MakeManager() {
    return MadeByMaker<TallyvaneProjectManager>(AddProjectsMakers, &ServiceMakers::project_manager);
  }

  // ServiceHub.
  HostCalls& Calls() override { return host_calls; }
  std::shared_ptr<platform::outlook::Application> Application() override { return app; }

  // Throws std::runtime_error when no work log is wired, so a test that reaches the work log
  // unexpectedly fails loudly.
  WorkLog& WorkLogService() override {
    if (work_log == nullptr) throw std::runtime_error("the work log is not built");
    return *work_log;
  }
  // Counts refreshes and lets a test act at the moment a refresh happens through on_refresh.
  void RefreshExplorers() override {
    ++explorer_refreshes;
    if (on_refresh) on_refresh();
  }
  // A granule size of 6 gives "6"; any other, such as 5 or 15, gives "5".
  void UpdateCalDisplaySize() override { mCalDisplaySize = mGranuleSize == 6 ? "6" : "5"; }
  // Records the day count and reports success without changing numDays.
  bool SyncData(int32_t& numDays, bool) override {
    calls.push_back("SyncData " + std::to_string(numDays));
    return true;
  }

  // The project queries and edits below forward to the real manager unchanged.
  std::optional<int32_t> GetProjects(std::vector<std::string>& projArray, bool withAddProject, bool withNoProject,
                                     bool withAllProjects) override {
    return manager.GetProjects(projArray, withAddProject, withNoProject, withAllProjects);
  }
  std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                const std::string& notSubRule, const std::string& peopleRule,
                                                const std::string& precedence, bool bcmbillable,
                                                bool addOnly) override {
    return manager.UpdateorAddProject(project, subRule, notSubRule, peopleRule, precedence, bcmbillable, addOnly);
  }
  std::optional<std::string> DeleteProject(const std::string& project) override {
    return manager.DeleteProject(project);
  }
  void PutBackStoredProjects() override { manager.PutBackStoredProjects(); }
  std::string ValidateProject(const std::string& project) override { return manager.ValidateProject(project); }
  std::string GetProjectPrecedence(const std::string& project) override {
    return manager.GetProjectPrecedence(project);
  }
  std::string GetProjectSubRule(const std::string& project) override { return manager.GetProjectSubRule(project); }
  std::string GetProjectNotSubRule(const std::string& project) override {
    return manager.GetProjectNotSubRule(project);
  }
  bool GetProjectBillableRule(const std::string& project) override {
    return manager.GetProjectBillableRule(project);
  }
  // Always recorded; the analyser is only reached when a test has set one.
  void ApplyProject(const std::string& project, int32_t numDays) override {
    calls.push_back("ApplyProject " + project + " " + std::to_string(numDays));
    if (analyser != nullptr) analyser->ApplyProject(project, numDays);
  }
  // Records the flags that are set, for example "SetProjectForItems Gemini selected override". It
  // stores the dates, adds the project as add-only with precedence "2", then sends selected and
  // range to the analyser separately, so both can run in one call.
  void SetProjectForItems(const std::string& project, bool selected, bool range, Date fromdate, Date todate,
                          bool override) override {
    calls.push_back("SetProjectForItems " + project + (selected ? " selected" : "") + (range ? " range" : "") +
                    (override ? " override" : ""));
    from = fromdate;
    to = todate;
    manager.UpdateorAddProject(project, "", "", "", "2", false, true);
    if (analyser != nullptr && selected) analyser->SetProjectForSelectedItems(project, override);
    if (analyser != nullptr && range) analyser->SetProjectForRange(project, fromdate, todate, override);
  }

  // The work log, as recordings over `work_log_folder`.
  std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() override { return work_log_folder; }
  void GoToTasklog(bool) override { calls.push_back("GoToTasklog"); }
  void ChangeViewToCalendar() override { calls.push_back("ChangeViewToCalendar"); }
  void ChangeViewToTable() override { calls.push_back("ChangeViewToTable"); }
  // An item is ours when its message class equals strings.mFormClass.
  std::optional<bool> IsOurItem(const ItemPtr& item) override { return item->MessageClass() == strings.mFormClass; }
  // Items are matched by subject against open_in_window.
  bool IsInspector(const ItemPtr& item) override { return open_in_window.count(item->Subject()) != 0; }
  // A missing user property gives an empty Variant rather than no value.
  std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib, const ItemPtr& item) override {
    auto property = item->UserProperties()->Item(attrib);
    return property ? property->Value() : platform::outlook::Variant();
  }
  bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject, const std::string&,
                           bool) override {
    calls.push_back("RefreshCalendarItem " + item->Subject() + " " + newProject);
    return true;
  }
  void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) override {
    calls.push_back("HandleProjectSetorChange " + item->Subject() + " " + project);
  }
  // Recorded first; without apply_to_item the result is false.
  std::optional<bool> ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) override {
    calls.push_back("ApplyProjectToItem " + item->Subject());
    return apply_to_item ? apply_to_item(project, item) : false;
  }

  HostCalls host_calls;
  // made_manager must stay declared before manager: members are built in declaration order, and
  // the reference binds to what it holds.
  std::shared_ptr<TallyvaneProjectManager> made_manager = MakeManager();
  TallyvaneProjectManager& manager = *made_manager;
  // Neither is owned; both stay null until the test sets them.
  Analyser* analyser = nullptr;
  WorkLog* work_log = nullptr;
  std::shared_ptr<platform::outlook::Application> app;
  std::shared_ptr<platform::outlook::MAPIFolder> work_log_folder;
  std::set<std::string> open_in_window;  // subjects of items open in an activity window
  std::function<bool(const std::string&, const AppointmentPtr&)> apply_to_item;
  std::function<void()> on_refresh;
  int explorer_refreshes = 0;
  // Every recorded call, in the order it was made.
  std::vector<std::string> calls;
  // The dates from the last SetProjectForItems call; zero-initialized until then.
  Date from{};
  Date to{};
};
