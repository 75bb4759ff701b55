// Recording doubles of the hub's neighbours: every call is noted in one
// shared journal ("WorkLog.Initialize"), so tests check the order across
// services; with `fail` set every call raises, as a broken service would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin/hub/service_makers.h"
#include "platform/office/automation_error.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/inspector.h"

// Holds the record shared by every double built from one AllDoubles call. It keeps the names of
// the calls in the order they happened, a switch that makes every noting call raise, and the
// values the doubles hand back. Tests compare positions in `calls` to check order across services,
// and they clear `calls` between phases.
struct Journal {
  std::vector<std::string> calls;
  // Checked only after the call's name is stored, so a failing call still leaves its name in
  // `calls`. The forwarder test relies on this to see that the callee was reached even when it
  // raised.
  bool fail = false;
  // What the doubles give back.
  int32_t update_result = 0;
  // Handed back by SyncData whatever the days asked for. The hub test passes 62 and expects the
  // hub to write 7 back into its argument.
  int32_t synced_days = 7;
  // Handed back by ValidateProject. It defaults to empty, so the validate test sees "validate
  // error: " logged with nothing after it.
  std::string validation;
  // Handed back by GetSyncedWorkLog. It stays null unless a migration test fills a folder and sets
  // it here before starting.
  std::shared_ptr<platform::outlook::MAPIFolder> work_log_folder;

  // Stores the name first and raises afterwards, so a broken service's call is still recorded. The
  // error code 440 with "service broke" is the text the forwarder cases look for in the log.
  void Note(const std::string& call) {
    calls.push_back(call);
    if (fail) throw platform::office::AutomationError(440, "service broke");
  }
  // Matches whole strings only: "Explorer.Initialize 1" does not match a noted
  // "Explorer.Initialize 12".
  bool Has(const std::string& call) const {
    for (const auto& c : calls) {
      if (c == call) return true;
    }
    return false;
  }
  // Index of the first call, or -1.
  int Index(const std::string& call) const {
    // Scans from the front, so a call noted twice reports its first position. Order checks in the
    // tests compare these positions.
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == call) return static_cast<int>(i);
    }
    return -1;
  }
};

// Notes every method with its name, turning the flags it receives into "1"/"0" or words, and
// answers with fixed values. All other arguments are ignored.
class WorkLogDouble : public WorkLog {
 public:
  explicit WorkLogDouble(Journal& j) : j_(j) {}
  void Initialize(WorkLogHub*, std::shared_ptr<platform::outlook::Application>,
                  std::shared_ptr<platform::outlook::NameSpace>, LogSink*) override { j_.Note("WorkLog.Initialize"); }
  void Terminate() override { j_.Note("WorkLog.Terminate"); }
  // Noted as "new" or "old" for its flag. The start-up order test expects "new".
  void TallyvaneWorkLog_CreateWorkLog(bool v) override { j_.Note(std::string("WorkLog.CreateWorkLog ") + (v ? "new" : "old")); }
  void LoadForms() override { j_.Note("WorkLog.LoadForms"); }
  void InitBCMProjects() override { j_.Note("WorkLog.InitBCMProjects"); }
  void SwitchingToTasklog() override { j_.Note("WorkLog.SwitchingToTasklog"); }
  void GoToLog(bool o) override { j_.Note(std::string("WorkLog.GoToLog ") + (o ? "1" : "0")); }
  void SetCalendarView() override { j_.Note("WorkLog.SetCalendarView"); }
  void SetTableView() override { j_.Note("WorkLog.SetTableView"); }
  void UpdateCalView() override { j_.Note("WorkLog.UpdateCalView"); }
  // The trailing 1 or 0 records the flag. The empty-log migration test expects
  // "WorkLog.GetSyncedWorkLog 1".
  std::shared_ptr<platform::outlook::MAPIFolder> GetSyncedWorkLog(bool c) override {
    j_.Note(std::string("WorkLog.GetSyncedWorkLog ") + (c ? "1" : "0"));
    return j_.work_log_folder;
  }
  std::string GetCalendarID() override {
    j_.Note("WorkLog.GetCalendarID");
    return "id";
  }
  // Only the display and save flags are recorded, e.g. "display 0 save 1", and the result is
  // always null.
  AppointmentPtr CreateCalendarItem(const std::string&, const std::string&, const std::string&, const std::string&,
                                    int32_t, Date, Date, const std::string&, bool display, bool saveIt) override {
    j_.Note(std::string("WorkLog.CreateCalendarItem display ") + (display ? "1" : "0") + " save " + (saveIt ? "1" : "0"));
    return nullptr;
  }
  bool IsContinuable(const AppointmentPtr&) override {
    j_.Note("WorkLog.IsContinuable");
    return true;
  }
  int32_t UpdateCalendarItem(const AppointmentPtr&, const std::string&, const std::string&, const std::string&,
                             const std::string&, int32_t, Date, Date, const std::string&, bool, bool,
                             bool saveIt) override {
    j_.Note(std::string("WorkLog.UpdateCalendarItem save ") + (saveIt ? "1" : "0"));
    // Passes the journal's update_result through, so a test can set 3 and expect the hub to log
    // that number.
    return j_.update_result;
  }
  bool ExtraCalendarItemInfo(const AppointmentPtr&, const std::string&, const std::string&, std::string& newProject,
                             const std::string&, Date, Date, const std::optional<std::string>&) override {
    j_.Note("WorkLog.ExtraCalendarItemInfo");
    // Reached only when Note did not raise. With `fail` set, the caller's string is left as it
    // was, and the test expects "" in that case.
    newProject = "Ruled";
    return true;
  }
  ItemBody GetBody(const AppointmentPtr&) override {
    j_.Note("WorkLog.GetBody");
    // Answers as a known body with the text "body". On failure the hub test expects an unknown
    // body with no text.
    return {true, "body"};
  }
  AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr&, bool display, bool save, const std::string&) override {
    j_.Note(std::string("WorkLog.CreateCalendarDuplicate display ") + (display ? "1" : "0") + " save " + (save ? "1" : "0"));
    return nullptr;
  }
  bool RefreshCalendarItem(const AppointmentPtr&, const std::string&, const std::string&, bool) override {
    j_.Note("WorkLog.RefreshCalendarItem");
    return true;
  }
  void HandleProjectSetorChange(const AppointmentPtr&, const std::string&) override {
    j_.Note("WorkLog.HandleProjectSetorChange");
  }
  bool ApplyProjectToItem(const std::string&, const AppointmentPtr&) override {
    j_.Note("WorkLog.ApplyProjectToItem");
    return true;
  }
  // Answers with an engaged optional. The hub test treats an empty result from the hub as the mark
  // of a failed call.
  std::optional<bool> IsOurItem(const ItemPtr&) override {
    j_.Note("WorkLog.IsOurItem");
    return true;
  }
  platform::outlook::Variant GetAttribute(const std::string&, const ItemPtr&) override {
    j_.Note("WorkLog.GetAttribute");
    return std::string("value");
  }

 private:
  Journal& j_;
};

class DataHandlerDouble : public DataHandler {
 public:
  explicit DataHandlerDouble(Journal& j) : j_(j) {}
  void Initialize(WorkLogHub*, std::shared_ptr<platform::outlook::Application>,
                  std::shared_ptr<platform::outlook::NameSpace>, LogSink*) override { j_.Note("DataHandler.Initialize"); }
  void Terminate() override { j_.Note("DataHandler.Terminate"); }
  // The note carries the days and the force flag. For example, 62 and false give
  // "DataHandler.SyncData 62 0". The answer is synced_days, not the days passed in.
  std::optional<int32_t> SyncData(int32_t days, bool force) override {
    j_.Note("DataHandler.SyncData " + std::to_string(days) + (force ? " 1" : " 0"));
    return j_.synced_days;
  }
  // Neither notes nor raises, so it answers kFailed even with `fail` set.
  ImportShortfall LastRunShortfall() const override { return ImportShortfall::kFailed; }

 private:
  Journal& j_;
};

class ProjectManagerDouble : public ProjectManager {
 public:
  explicit ProjectManagerDouble(Journal& j) : j_(j) {}
  void Initialize(ProjectsHub*, std::shared_ptr<platform::outlook::Application>,
                  std::shared_ptr<platform::outlook::NameSpace>, LogSink*) override { j_.Note("ProjectManager.Initialize"); }
  void Terminate() override { j_.Note("ProjectManager.Terminate"); }
  void InitProjects() override { j_.Note("ProjectManager.InitProjects"); }
  // Overwrites the caller's vector with two names and answers 1.
  int32_t GetProjects(std::vector<std::string>& a, bool, bool, bool) override {
    j_.Note("ProjectManager.GetProjects");
    a = {"Acme", "No Project"};
    return 1;
  }
  std::string UpdateorAddProject(const std::string& p, const std::string&, const std::string&, const std::string&,
                                 const std::string& precedence, bool, bool addOnly) override {
    // The note carries the project and the precedence, plus " addOnly" when set. For example, "p",
    // "1", false give "ProjectManager.UpdateorAddProject p 1".
    j_.Note("ProjectManager.UpdateorAddProject " + p + " " + precedence + (addOnly ? " addOnly" : ""));
    return "";
  }
  bool UpdateorAddProjectRule(const std::string&, const std::string&, const std::string&) override {
    j_.Note("ProjectManager.UpdateorAddProjectRule");
    return true;
  }
  std::string DeleteProject(const std::string&) override {
    j_.Note("ProjectManager.DeleteProject");
    return "";
  }
  void PutBackStoredProjects() override { j_.Note("ProjectManager.PutBackStoredProjects"); }
  std::string ValidateProject(const std::string&) override {
    j_.Note("ProjectManager.ValidateProject");
    return j_.validation;
  }
  std::string WhatProject(const std::string&, const std::string&) override {
    j_.Note("ProjectManager.WhatProject");
    return "Acme";
  }
  bool IsProject(const std::string&, const std::string&, const std::string&) override {
    j_.Note("ProjectManager.IsProject");
    return true;
  }
  std::string GetProjectPrecedence(const std::string&) override {
    j_.Note("ProjectManager.GetProjectPrecedence");
    return "1";
  }
  std::string GetProjectSubRule(const std::string&) override {
    j_.Note("ProjectManager.GetProjectSubRule");
    return "sub";
  }
  std::string GetProjectNotSubRule(const std::string&) override {
    j_.Note("ProjectManager.GetProjectNotSubRule");
    return "not";
  }
  std::string GetProjectPeopleRule(const std::string&) override {
    j_.Note("ProjectManager.GetProjectPeopleRule");
    return "people";
  }
  bool GetProjectBillableRule(const std::string&) override {
    j_.Note("ProjectManager.GetProjectBillableRule");
    return true;
  }

 private:
  Journal& j_;
};

class AnalyserDouble : public Analyser {
 public:
  explicit AnalyserDouble(Journal& j) : j_(j) {}
  void Initialize(ProjectsHub*, std::shared_ptr<platform::outlook::Application>, LogSink*) override {
    j_.Note("Analyser.Initialize");
  }
  void Terminate() override { j_.Note("Analyser.Terminate"); }
  void ApplyProject(const std::string&, int32_t) override { j_.Note("Analyser.ApplyProject"); }
  std::optional<std::shared_ptr<platform::outlook::AppointmentItem>> ReturnMatchingItem(const std::string&,
                                                                                        Date) override {
    j_.Note("Analyser.ReturnMatchingItem");
    // Converts nullptr into an optional that holds a null pointer, not an empty optional.
    return nullptr;
  }
  bool SetProjectForTickedItems(const std::string&, bool) override {
    j_.Note("Analyser.SetProjectForTickedItems");
    return true;
  }
  bool SetProjectForSelectedCals(const std::string&) override {
    j_.Note("Analyser.SetProjectForSelectedCals");
    return true;
  }
  void UntickTickedItems() override { j_.Note("Analyser.UntickTickedItems"); }
  bool SetProjectForSelectedItems(const std::string&, bool) override {
    j_.Note("Analyser.SetProjectForSelectedItems");
    return true;
  }
  void SetProjectForRange(const std::string&, Date, Date, bool) override { j_.Note("Analyser.SetProjectForRange"); }

 private:
  Journal& j_;
};

// Only Initialize, Terminate, the void CreateReport overload, CreateScheduledReports and
// ReportProblem note and can raise. The other methods answer fixed values silently, whatever
// `fail` says.
class ReportDouble : public Report {
 public:
  explicit ReportDouble(Journal& j) : j_(j) {}
  void Initialize(ReportHub*, std::shared_ptr<platform::outlook::Application>, LogSink*) override {
    j_.Note("Report.Initialize");
  }
  void Terminate() override { j_.Note("Report.Terminate"); }
  std::string BuildHeader(Date, Date, int32_t) override { return ""; }
  std::string CreateReport(Date, Date, int32_t, bool, bool, std::string&, bool, bool, bool) override { return ""; }
  void SetLastSentDaily(Date) override {}
  void SetLastSentWeekly(Date) override {}
  bool DailyReportSettings(bool, const std::string&) override { return true; }
  bool WeeklyReportSettings(bool, const std::string&, int32_t) override { return true; }
  bool SetSchedReportType(int32_t) override { return true; }
  bool SetReportFlags(bool, bool, bool) override { return true; }
  void KeepSettings() override {}
  void PutBackSettings() override {}
  // This overload is the one that notes. The string-returning CreateReport above records nothing.
  void CreateReport(Date, Date, int32_t, bool, bool, bool, bool, const std::string&, bool) override {
    j_.Note("Report.CreateReport");
  }
  void CreateScheduledReports() override { j_.Note("Report.CreateScheduledReports"); }
  void ReportProblem(const std::string&, Date, bool, bool) override { j_.Note("Report.ReportProblem"); }

 private:
  Journal& j_;
};

// One class serves all three dialog interfaces. `name_` sets the prefix of each note, so the three
// forms are told apart only by the name AllDoubles gives them.
class DialogDouble : public ProjectSettingsDialog, public ReportDialog, public AboutDialog {
 public:
  DialogDouble(Journal& j, std::string name) : j_(j), name_(std::move(name)) {}
  // Both Initialise overloads note the same text, so the journal does not show which hub type was
  // passed.
  void Initialise(ProjectsHub*, LogSink*) override { j_.Note(name_ + ".Initialise"); }
  void Initialise(ReportHub*, LogSink*) override { j_.Note(name_ + ".Initialise"); }
  void ShowMe(const std::string& project, const std::shared_ptr<InspectorWrapper>&) override {
    j_.Note(name_ + ".ShowMe " + project);
  }
  void ShowMe() override { j_.Note(name_ + ".ShowMe"); }
  // Notes the product before the version. The about-box case expects "AboutBoxForm.ShowMe
  // Tallyvane 2.1".
  void ShowMe(const std::string& version, const std::string& product) override {
    j_.Note(name_ + ".ShowMe " + product + " " + version);
  }
  void Unload() override { j_.Note(name_ + ".Unload"); }
  void PutBackUnsavedSettings() override {}

 private:
  Journal& j_;
  std::string name_;
};

// Notes the bar name on removal, e.g. "ToolbarUtils.RemoveMyToolbar Tallyvane". The replace and
// get calls answer null without noting.
class ToolbarUtilsDouble : public ToolbarUtils {
 public:
  explicit ToolbarUtilsDouble(Journal& j) : j_(j) {}
  void Initialize(LogSink*, WindowsHub*) override { j_.Note("ToolbarUtils.Initialize"); }
  void RemoveMyToolbar(const std::shared_ptr<platform::outlook::Inspector>&, const std::string& bar) override {
    j_.Note("ToolbarUtils.RemoveMyToolbar " + bar);
  }
  void EnableStandardToolBar(const std::shared_ptr<platform::outlook::Inspector>&) override {
    j_.Note("ToolbarUtils.EnableStandardToolBar");
  }
  void Terminate() override { j_.Note("ToolbarUtils.Terminate"); }
  std::shared_ptr<platform::office::CommandBar> ReplaceStandardToolbar(const std::shared_ptr<platform::outlook::Inspector>&,
                                                                       const std::string&) override {
    return nullptr;
  }
  std::shared_ptr<platform::office::CommandBar> GetStandardToolBar(
      const std::shared_ptr<platform::outlook::Inspector>&) override {
    return nullptr;
  }

 private:
  Journal& j_;
};

// Keeps the hub, the window and the number the hub gave it, and listens for its window closing so
// the hub hears about closes through this double.
class ExplorerDouble : public ExplorerWrapper {
 public:
  explicit ExplorerDouble(Journal& j) : j_(j) {}
  void Initialize(LogSink*, WindowsHub* main, std::shared_ptr<platform::outlook::Explorer> e, int32_t id) override {
    main_ = main;
    // Stores the window in the base's mExplorer, which tests compare against the windows they
    // opened.
    mExplorer = e;
    id_ = id;
    j_.Note("Explorer.Initialize " + std::to_string(id));
    // The handler captures `this`, opens a host call on the hub's calls and asks the hub to drop
    // this double, as a real handler would.
    close_ = e->OnClose.Subscribe([this] {
      HostCall call(main_->Calls());
      main_->RemoveExplorer(this);
    });
  }
  // Its window may then close unheard, leaving a dead handler.
  void StopListening() { close_.Reset(); }
  void CreateToolbars() override { j_.Note("Explorer.CreateToolbars " + std::to_string(id_)); }
  void RefreshExplorer() override { j_.Note("Explorer.RefreshExplorer " + std::to_string(id_)); }
  void SuspendorResumeEvents(bool) override {}
  void Terminate() override {
    // Resets the subscription before noting, so the window is no longer heard even when the note
    // raises under `fail`.
    close_.Reset();
    j_.Note("Explorer.Terminate " + std::to_string(id_));
  }

 private:
  Journal& j_;
  WindowsHub* main_ = nullptr;
  int32_t id_ = 0;
  platform::outlook::Subscription close_;
};

// Works like the explorer double for item windows, and also holds the item shown. `item_gone` lets
// a test make the handler look dead.
class InspectorDouble : public InspectorWrapper {
 public:
  explicit InspectorDouble(Journal& j) : j_(j) {}
  void Initialize(LogSink*, WindowsHub* main, std::shared_ptr<platform::outlook::Inspector> inspector,
                  std::shared_ptr<platform::outlook::AppointmentItem> item, int32_t id) override {
    main_ = main;
    inspector_ = inspector;
    // Uses the item passed in, otherwise the window's current item cast to an appointment. Any
    // other kind of item leaves this null.
    item_ = item != nullptr ? item
                            : std::dynamic_pointer_cast<platform::outlook::AppointmentItem>(inspector->CurrentItem());
    id_ = id;
    j_.Note("Inspector.Initialize " + std::to_string(id));
    close_ = inspector->OnClose.Subscribe([this] {
      HostCall call(main_->Calls());
      // Noted before the hub removes the double. One test checks that this note comes before
      // "WorkLog.Terminate".
      j_.Note("Inspector.Close " + std::to_string(id_));
      main_->RemoveInspector(this);
    });
  }
  std::shared_ptr<platform::outlook::AppointmentItem> GetItem() override {
    // While `item_gone` is set, the double reports no item; the dead-handler test sets it.
    if (item_gone) return nullptr;
    return item_;
  }
  void UpdateProjectDropdown() override {}
  void AskToSaveChanges() override { j_.Note("Inspector.AskToSaveChanges " + std::to_string(id_)); }
  void Terminate() override {
    // As with the explorer double, the subscription goes before the note, so raising cannot leave
    // it listening.
    close_.Reset();
    j_.Note("Inspector.Terminate " + std::to_string(id_));
  }

  // Public so a test can flip it on a double it reaches through the hub's list.
  bool item_gone = false;

 private:
  Journal& j_;
  WindowsHub* main_ = nullptr;
  std::shared_ptr<platform::outlook::Inspector> inspector_;
  std::shared_ptr<platform::outlook::AppointmentItem> item_;
  int32_t id_ = 0;
  platform::outlook::Subscription close_;
};

// Makers of every double, all noting into `journal`.
inline ServiceMakers AllDoubles(Journal& journal) {
  // Each maker captures `journal` by reference, so the journal must outlive the makers and every
  // double they build. Each call of a maker builds a fresh double.
  ServiceMakers m;
  m.work_log = [&] { return std::make_shared<WorkLogDouble>(journal); };
  m.data_handler = [&] { return std::make_shared<DataHandlerDouble>(journal); };
  m.project_manager = [&] { return std::make_shared<ProjectManagerDouble>(journal); };
  m.analyser = [&] { return std::make_shared<AnalyserDouble>(journal); };
  m.project_settings_form = [&] { return std::make_shared<DialogDouble>(journal, "ProjectSettingsForm"); };
  m.report = [&] { return std::make_shared<ReportDouble>(journal); };
  m.report_form = [&] { return std::make_shared<DialogDouble>(journal, "ReportForm"); };
  m.about_box = [&] { return std::make_shared<DialogDouble>(journal, "AboutBoxForm"); };
  m.toolbar_utils = [&] { return std::make_shared<ToolbarUtilsDouble>(journal); };
  // The explorer and inspector makers are called once per window. The number a double notes is the
  // one the hub passes to Initialize.
  m.explorer = [&] { return std::make_shared<ExplorerDouble>(journal); };
  m.inspector = [&] { return std::make_shared<InspectorDouble>(journal); };
  return m;
}
