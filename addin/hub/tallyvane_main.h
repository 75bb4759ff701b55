// The add-in's hub: it makes every service, window handler and dialog of the
// add-in, hands each the hub and the debug log, keeps one handler per
// explorer and per appointment window, answers Outlook's application-wide
// events and passes the handlers' and dialogs' requests on to the services.
//
// Life: made by Connect; Initialize (services made and set up, settings
// read, the debug log open); TallyvaneMain_Run once Outlook reports the mail
// logon (work log ready, windows wrapped, Outlook's collections watched);
// Terminate (every service and handler ended, subscriptions dropped). After
// Terminate every operation and event does nothing and gives its empty
// result; the object and what it owns are freed when Connect retires it,
// which happens only once no host call into the add-in is still running.
//
// Errors: every step of every operation is guarded. A failing step writes
// one line under "TLMain" (the operation's prefix, the description and, for
// most, ":" and mErrorText, the one step label all operations share) and the
// next step runs. A service that this build lacks fails its steps with "the
// ... is not built". Nothing is raised to the caller. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/hub/open_dialogs.h"
#include "addin/hub/service_makers.h"
#include "platform/outlook/events.h"

class GuardedSteps;
class HostCalls;
class TallyvaneCommonUtils;
class TallyvaneConfig;
class TallyvaneDebugLog;
class TallyvaneStrings;
class TallyvaneUtils;
namespace platform::outlook {
class Explorers;
class Inspectors;
class Items;
}  // namespace platform::outlook

class TallyvaneMain : public WorkLogHub, public ProjectsHub, public ReportHub, public WindowsHub {
 public:
  using Date = platform::locale::Date;
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;
  using ItemPtr = std::shared_ptr<platform::outlook::Item>;
  using ApplicationPtr = std::shared_ptr<platform::outlook::Application>;

  // REQUIRES: `calls` outlives the hub.
  TallyvaneMain(ServiceMakers makers, HostCalls& calls);
  ~TallyvaneMain() override;
  TallyvaneMain(const TallyvaneMain&) = delete;
  TallyvaneMain& operator=(const TallyvaneMain&) = delete;

  // Start-up and shut-down.
  void Initialize(const std::string& progID, ApplicationPtr AppObject);
  void Terminate();
  void ZeroReferences();
  void TallyvaneMain_Run();
  // For a connection made once the host is running: its logon event has
  // come already and comes no more, so the second stage runs at once.
  void RunAfterLogon() { mApplicationWithEvents_MapiLogonComplete(); }
  void MigrateToV2() override;
  bool Terminated() const override { return terminated_; }

  // ServiceHub.
  TallyvaneStrings* Strings() override { return mStrings.get(); }
  TallyvaneConfig* Config() override { return mConfig.get(); }
  TallyvaneCommonUtils* CommonUtils() override { return mCommonUtils.get(); }
  std::string OutlookVersion() override;
  TallyvaneUtils* Utils() override { return mUtils.get(); }
  LogSink* Log() override;
  ApplicationPtr Application() override { return mApplication; }
  HostCalls& Calls() override { return calls_; }

  // The services; each raises "the ... is not built" when it is absent.
  WorkLog& WorkLogService() override;
  Analyser& AnalyserService() override;
  Report& ReportService() override;
  ToolbarUtils& ToolbarUtilsService() override;
  std::shared_ptr<SetProjectDialog> NewSetProjectDialog() override;
  void KeepDialog(std::shared_ptr<void> dialog, platform::ui::Form* form) override;

  // Window registry.
  void RefreshExplorers() override;
  void SuspendorResumeExplorers(bool suspend);
  void RemoveExplorer(ExplorerWrapper* explorer) override;
  // Drops the handlers whose explorer has closed unheard; `leaving`, whose
  // window is closing now, is left to its caller.
  void RemoveDeadExplorers(const ExplorerWrapper* leaving = nullptr);
  void RemoveInspector(InspectorWrapper* inspector) override;
  // Drops every listed handler of `item` (its EntryID; an unsaved item by
  // the very object) and every handler whose window has closed; one whose
  // item cannot be read now stays.
  void RemoveInspectorByEntryID(const ItemPtr& item);
  // True when a listed handler shows `item`, or when that cannot be told.
  bool IsInspector(const ItemPtr& item) override;
  // Ends and drops every handler whose window has closed.
  void RegularCleanUp();

  // Operations of the hub's own.
  void UpdateCalDisplaySize() override;
  void SwitchingToTasklog() override;
  void WatchWindowsAgain() override;

  // Work log forwarders.
  void GoToTasklog(bool override = false) override;
  std::string GetCalendarID() override;
  bool SyncData(int32_t& numDays, bool forceSync = false) override;
  ImportShortfall LastImportShortfall() const override { return import_shortfall_; }
  void ChangeViewToCalendar() override;
  void ChangeViewToTable() override;
  std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() override;
  AppointmentPtr CreateCalendarItem(const std::string& project, const std::string& newDescription,
                                    const std::string& newApplication, const std::string& newContacts,
                                    int32_t newDuration, Date newStart, Date newEnd, const std::string& body,
                                    bool display = false) override;
  bool IsContinuable(const AppointmentPtr& item) override;
  int32_t UpdateCalendarItem(const AppointmentPtr& item, const std::string& project,
                             const std::string& newDescription, const std::string& newApplication,
                             const std::string& newContacts, int32_t newDuration, Date newStart, Date newEnd,
                             const std::string& body, bool newItem, bool closeIt) override;
  bool ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                             const std::string& newApplication, std::string& newProject,
                             const std::string& newContacts, Date newStart, Date newEnd,
                             const std::optional<std::string>& newBody) override;
  ItemBody GetBody(const AppointmentPtr& item) override;
  void SetBufferedTrace(bool buffer) override;
  AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr& toDuplicate, const std::string& copiedFrom) override;
  bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                           const std::string& newDescription, bool subjectOnly) override;
  void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) override;
  std::optional<bool> ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) override;
  std::optional<bool> IsOurItem(const ItemPtr& ItemToCheck) override;
  std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib, const ItemPtr& item) override;

  // Project forwarders.
  std::optional<int32_t> GetProjects(std::vector<std::string>& projArray, bool withAddProject, bool withNoProject,
                                     bool withAllProjects = false) override;
  std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                const std::string& notSubRule, const std::string& peopleRule,
                                                const std::string& precedence, bool bcmbillable,
                                                bool addOnly) override;
  bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                              const std::string& newPeopleRule) override;
  std::optional<std::string> DeleteProject(const std::string& project) override;
  void PutBackStoredProjects() override;
  std::string ValidateProject(const std::string& project) override;
  std::string WhatProject(const std::string& subject, const std::string& people) override;
  bool IsProject(const std::string& project, const std::string& subject, const std::string& people) override;
  std::string GetProjectPrecedence(const std::string& project) override;
  std::string GetProjectSubRule(const std::string& project) override;
  std::string GetProjectNotSubRule(const std::string& project) override;
  std::string GetProjectPeopleRule(const std::string& project);
  bool GetProjectBillableRule(const std::string& project) override;
  void ApplyProject(const std::string& project, int32_t numDays) override;
  std::optional<AppointmentPtr> ReturnMatchingItem(const std::string& param, Date paramDate) override;
  void SetProjectForItems(const std::string& project, bool selected, bool range, Date fromdate, Date todate,
                          bool override) override;

  // Dialogs.
  void ShowSettingsForm(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) override;
  void ShowReportForm() override;
  void ShowAboutForm() override;

  // Reports.
  void ReportProblem(const std::string& body, Date day, bool All, bool cancelled) override;
  void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                    bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                    bool includeAllDayMeetings) override;
  void CreateScheduledReports() override;

  // Public members read by the neighbours and the tests.
  std::string mTraceInfo;
  bool mOutlook2007orLater = true;
  std::unique_ptr<TallyvaneStrings> mStrings;
  std::unique_ptr<TallyvaneConfig> mConfig;
  std::unique_ptr<TallyvaneUtils> mUtils;
  std::unique_ptr<TallyvaneCommonUtils> mCommonUtils;
  std::unique_ptr<TallyvaneDebugLog> mTallyvaneDebugLog;
  ApplicationPtr mApplication;
  std::shared_ptr<platform::outlook::NameSpace> mNamespace;
  // The label of the running step, shared by every operation of the hub.
  std::string mErrorText;

  // The registry, in order of creation; read by the tests.
  const std::vector<std::shared_ptr<ExplorerWrapper>>& ExplorerList() const { return mExplorerList; }
  const std::vector<std::shared_ptr<InspectorWrapper>>& InspectorList() const { return mInspectorList; }

 private:
  // The hub's guarded steps: prefix, description, ":" and mErrorText.
  GuardedSteps Steps(const std::string& prefix);
  // Steps whose failures are skipped without a line.
  GuardedSteps SilentSteps();

  // `*service`; raises `missing` ("the work log is not built") when the
  // build has no maker for it, "object not set" when making it failed.
  template <typename T>
  static T& Built(const std::shared_ptr<T>& service, const Maker<T>& maker, const char* missing);
  DataHandler& DataHandlerService();
  // The data handler's import, marked on the hub as the long run under
  // way, so that what must not run inside an import (a report, the
  // scheduled pass) waits for it instead of taking it for failed.
  std::optional<int32_t> Import(int32_t numDays, bool forceSync);
  ProjectManager& ProjectManagerService();
  ProjectSettingsDialog& ProjectSettingsService();
  ReportDialog& ReportDialogService();
  AboutDialog& AboutBoxService();

  void AddExplorer(const std::shared_ptr<platform::outlook::Explorer>& Explorer);
  // Whether the window shows an appointment, with `item` the one it shows;
  // a window whose item cannot be read counts as one, `item` left null.
  bool AppointmentWindow(GuardedSteps& steps, const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                         std::shared_ptr<platform::outlook::AppointmentItem>& item);
  // A handler for the window, given the item read already (null when not).
  // The new handler; null when it could not be made or listed.
  std::shared_ptr<InspectorWrapper> AddInspector(const std::shared_ptr<platform::outlook::Inspector>& Inspector,
                                                 const std::shared_ptr<platform::outlook::AppointmentItem>& item);
  void LoadToolbarPictures();
  // The second stage's explorers and inspectors: each wraps the windows of
  // its kind already open and watches for new ones.
  void WrapOpenExplorers(GuardedSteps& steps);
  void WrapOpenInspectors(GuardedSteps& steps);
  void WatchInbox();
  // Whether Outlook shows no window any more: both counts read as nought.
  bool NoWindowLeft();

  // Outlook's events.
  void mApplicationWithEvents_MapiLogonComplete();
  void mExplorers_NewExplorer(const std::shared_ptr<platform::outlook::Explorer>& Explorer);
  void mInspectors_NewInspector(const std::shared_ptr<platform::outlook::Inspector>& Inspector);
  void mMailItems_ItemAdd();

  ServiceMakers makers_;
  HostCalls& calls_;
  bool terminated_ = false;
  // Why the last SyncData gave false.
  ImportShortfall import_shortfall_ = ImportShortfall::kFailed;

  std::shared_ptr<WorkLog> mTallyvaneWorkLog;
  std::shared_ptr<DataHandler> mTallyvaneDataHandler;
  std::shared_ptr<Analyser> mTallyvaneAnalyser;
  std::shared_ptr<Report> mTallyvaneReport;
  std::shared_ptr<ProjectManager> mTallyvaneProjectManager;
  std::shared_ptr<ProjectSettingsDialog> mProjectSettingsForm;
  std::shared_ptr<ReportDialog> mReportForm;
  std::shared_ptr<AboutDialog> mAboutBoxForm;
  std::shared_ptr<ToolbarUtils> mToolbarUtils;
  OpenDialogs mOpenDialogs{calls_};

  std::vector<std::shared_ptr<ExplorerWrapper>> mExplorerList;
  std::vector<std::shared_ptr<InspectorWrapper>> mInspectorList;
  int32_t mExplorerCount = 0;
  int32_t mInspectorCount = 0;
  std::shared_ptr<platform::outlook::Explorers> mExplorers;
  std::shared_ptr<platform::outlook::Inspectors> mInspectors;
  // Whether new item windows went unwatched at start-up: until they are
  // watched, an activity window would have no handler, and its edits no
  // save.
  bool item_windows_unwatched_ = false;
  // Whether an open explorer could not be read at start-up: until it is,
  // it has neither the product's menu nor its toolbar.
  bool explorers_unwrapped_ = false;
  std::shared_ptr<platform::outlook::Items> mMailItems;
  platform::outlook::Subscription mLogonComplete;
  platform::outlook::Subscription mNewExplorer;
  platform::outlook::Subscription mNewInspector;
  platform::outlook::Subscription mItemAdd;
};
