// The hub as the window classes see it: the string table, configuration,
// utilities and Outlook application, the window handlers made by the
// add-in's own makers, with every forwarder recorded in
// `made` and answered from plain members a test sets. Projects, the
// project check and the item operations behave as the services do for the
// few cases the tests need.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/hub/open_dialogs.h"
#include "addin/hub/projects_service.h"
#include "addin/hub/service_makers.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/hub/toolbar_service.h"
#include "addin/hub/windows_service.h"
#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/ui/form.h"
#include "tests/addin_shared/recording_log.h"

// Declared ahead because FakeAnalyser holds a reference to the hub, whose class follows.
class FakeWindowsHub;

// The analyser's project commands, recorded in the hub's `made`.
class FakeAnalyser : public Analyser {
 public:
  // The analyser is a member of the hub, so the reference stays valid for the analyser's whole
  // life.
  explicit FakeAnalyser(FakeWindowsHub& hub) : hub_(hub) {}
  void Initialize(ProjectsHub*, std::shared_ptr<platform::outlook::Application>, LogSink*) override {}
  void Terminate() override {}
  void ApplyProject(const std::string& project, int32_t numDays) override;
  // Answers with an engaged optional that holds a null item, not an empty optional.
  std::optional<std::shared_ptr<platform::outlook::AppointmentItem>> ReturnMatchingItem(const std::string&,
                                                                                        Date) override {
    return nullptr;
  }
  // These two commands do nothing and report false or nothing.
  bool SetProjectForSelectedItems(const std::string&, bool) override { return false; }
  void SetProjectForRange(const std::string&, Date, Date, bool) override {}
  bool SetProjectForTickedItems(const std::string& project, bool override) override;
  bool SetProjectForSelectedCals(const std::string& project) override;
  void UntickTickedItems() override;

 private:
  FakeWindowsHub& hub_;
};

// A WindowsHub whose service getters hand out pointers to its own members, valid only while the
// hub lives.
class FakeWindowsHub : public WindowsHub {
 public:
  explicit FakeWindowsHub(std::shared_ptr<platform::outlook::Application> app);
  ~FakeWindowsHub() override;

  // UtilsHub and ServiceHub.
  TallyvaneStrings* Strings() override { return &strings; }
  TallyvaneConfig* Config() override { return &config; }
  TallyvaneCommonUtils* CommonUtils() override { return &common_utils; }
  std::string OutlookVersion() override { return app->Version(); }
  LogSink* Log() override { return &log; }
  TallyvaneUtils* Utils() override { return &utils; }
  std::shared_ptr<platform::outlook::Application> Application() override { return app; }
  HostCalls& Calls() override { return calls; }

  // WindowsHub.
  WorkLog& WorkLogService() override { throw std::runtime_error("the work log is not built"); }
  // The analyser's commands reach made through FakeAnalyser.
  Analyser& AnalyserService() override { return analyser; }
  // Dereferences toolbar_utils, which the constructor sets.
  ToolbarUtils& ToolbarUtilsService() override { return *toolbar_utils; }
  std::shared_ptr<SetProjectDialog> NewSetProjectDialog() override;
  // Keeps the dialog together with its form in dialogs, whose UnloadAll ends them.
  void KeepDialog(std::shared_ptr<void> dialog, platform::ui::Form* form) override {
    dialogs.Keep(std::move(dialog), form);
  }
  std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() override { return work_log; }
  // The work log's entry ID, or an empty string when work_log is null.
  std::string GetCalendarID() override { return work_log ? work_log->EntryID() : ""; }
  void SwitchingToTasklog() override { made.push_back("SwitchingToTasklog"); }
  // Does nothing; the fake never re-watches windows.
  void WatchWindowsAgain() override {}
  void RemoveExplorer(ExplorerWrapper* wrapper) override;
  void RemoveInspector(InspectorWrapper* handler) override;
  // Records the day count it receives, leaves it unchanged and always reports success.
  bool SyncData(int32_t& numDays, bool) override {
    made.push_back("SyncData " + std::to_string(numDays));
    return true;
  }
  void GoToTasklog(bool) override { made.push_back("GoToTasklog"); }
  void ChangeViewToCalendar() override { made.push_back("ChangeViewToCalendar"); }
  void ChangeViewToTable() override { made.push_back("ChangeViewToTable"); }
  void ShowSettingsForm(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) override;
  void ShowReportForm() override { made.push_back("ShowReportForm"); }
  void ShowAboutForm() override { made.push_back("ShowAboutForm"); }
  std::optional<int32_t> GetProjects(std::vector<std::string>& projArray, bool withAdd, bool withNoProject,
                                    bool withAllProjects) override;
  std::string ValidateProject(const std::string& project) override;
  bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                              const std::string& newPeopleRule) override;
  void ApplyProject(const std::string& project, int32_t numDays) override;
  std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib, const ItemPtr& item) override;
  std::optional<bool> IsOurItem(const ItemPtr& item) override;
  std::shared_ptr<platform::outlook::AppointmentItem> CreateCalendarDuplicate(
      const std::shared_ptr<platform::outlook::AppointmentItem>& item, const std::string& copiedFrom) override;
  bool RefreshCalendarItem(const std::shared_ptr<platform::outlook::AppointmentItem>& item,
                           const std::string& newProject, const std::string& newDescription,
                           bool subjectOnly) override;
  void HandleProjectSetorChange(const std::shared_ptr<platform::outlook::AppointmentItem>& item,
                                const std::string& project) override;
  void ReportProblem(const std::string& body, platform::locale::Date day, bool All, bool cancelled) override;
  void CreateScheduledReports() override { made.push_back("CreateScheduledReports"); }

  // The hub's window registry, as its AddExplorer and new-inspector
  // handling fill it.
  std::shared_ptr<ExplorerWrapper> AddExplorer(const std::shared_ptr<platform::outlook::Explorer>& explorer);
  // Subscribes to new inspector windows until the hub is destroyed.
  void WatchNewInspectors();

  std::shared_ptr<platform::outlook::Application> app;
  RecordingLog log;
  TallyvaneStrings strings;
  TallyvaneConfig config;
  TallyvaneCommonUtils common_utils;
  TallyvaneUtils utils;
  // Host calls shared with dialogs, and used by the registry to retire handlers as they leave.
  HostCalls calls;
  // The dialogs made for one use, kept as the hub keeps them.
  OpenDialogs dialogs{calls};
  // Made by the add-in's makers in the constructor.
  std::shared_ptr<ToolbarUtils> toolbar_utils;
  // Built with the hub itself; its commands write to made and return set_project_result.
  FakeAnalyser analyser{*this};

  // Each forwarder appends one line, so tests compare whole sequences in call order.
  std::vector<std::string> made;
  // The default folder fetched in the constructor.
  std::shared_ptr<platform::outlook::MAPIFolder> calendar;
  // Null until a test sets it; CreateCalendarDuplicate and GetCalendarID read it.
  std::shared_ptr<platform::outlook::MAPIFolder> work_log;
  std::vector<std::string> projects;  // stored names, in list order
  bool projects_unreadable = false;   // GetProjects gives nothing
  // Returned by both analyser set-project commands; true unless a test clears it.
  bool set_project_result = true;
  // Held weakly, so the fake does not keep a settings window's inspector alive.
  std::weak_ptr<InspectorWrapper> settings_owner;
  bool set_project_dialog_shown = false;
  // One report that was not cancelled, as ReportProblem received it.
  struct Problem {
    std::string body;
    platform::locale::Date day = 0;
  };
  std::vector<Problem> problems;
  // Owns the explorer wrappers, in the order AddExplorer made them.
  std::vector<std::shared_ptr<ExplorerWrapper>> explorers;
  // Owns the appointment-window handlers.
  std::vector<std::shared_ptr<InspectorWrapper>> inspectors;
  int explorer_count = 0;  // the number the last wrapper got

 private:
  // The add-in's own makers of the window handlers and toolbar utilities.
  ServiceMakers makers_;
  // The number the last inspector handler got.
  int inspector_count_ = 0;
  // Reset in the destructor before the handlers are terminated.
  platform::outlook::Subscription new_inspector_;
};
