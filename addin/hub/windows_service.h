// The explorer and item-window handlers and the about box as the hub calls
// them, and the hub as the window integration's classes see it.
//
// The hub makes one `ExplorerWrapper` per explorer and one
// `InspectorWrapper` per window showing an appointment, owns them and ends
// them; a handler tells the hub when its window closes (RemoveExplorer,
// RemoveInspector) and the hub decides what ends. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/hub/service_hub.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/variant.h"

class Analyser;
class LogSink;
class SetProjectDialog;
class ToolbarUtils;
class WindowsHub;
class WorkLog;
namespace platform::office {
class Picture;
}  // namespace platform::office
namespace platform::ui { class Form; }
namespace platform::outlook {
class AppointmentItem;
class Explorer;
class Inspector;
class Item;
class MAPIFolder;
}  // namespace platform::outlook

// Both handler kinds are owned by shared pointer from their making (the
// makers see to it), so that a handler can hand itself out: its event
// sinks keep it alive for the length of a call, a dialog it opens keeps it
// as its owner.
class ExplorerWrapper : public std::enable_shared_from_this<ExplorerWrapper> {
 public:
  virtual ~ExplorerWrapper() = default;

  // Trace context "TLExplorer: <id>"; binds the explorer's events and tries
  // to make the toolbar controls once.
  virtual void Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<platform::outlook::Explorer> Explorer,
                          int32_t id) = 0;
  // Makes the product's menu and controls unless they exist.
  virtual void CreateToolbars() = 0;
  // Retries the toolbar when not made yet, then refills the project list.
  virtual void RefreshExplorer() = 0;
  // True detaches the explorer's events; false attaches them again.
  virtual void SuspendorResumeEvents(bool suspend) = 0;
  virtual void Terminate() = 0;

  // The explorer the wrapper handles.
  std::shared_ptr<platform::outlook::Explorer> mExplorer;
};

class InspectorWrapper : public std::enable_shared_from_this<InspectorWrapper> {
 public:
  virtual ~InspectorWrapper() = default;

  // Binds the window's and its item's events; takes the product's bar off a
  // window whose item is not an activity. `item` is the window's item as the
  // hub read it, null when that read failed: the handler reads it then, so
  // that one failed read never leaves an activity window without its
  // handler.
  virtual void Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<platform::outlook::Inspector> Inspector,
                          std::shared_ptr<platform::outlook::AppointmentItem> item, int32_t id) = 0;
  // The item the window shows; null once the window has closed (or the
  // handler ended): the hub's sign that the handler may go.
  virtual std::shared_ptr<platform::outlook::AppointmentItem> GetItem() = 0;
  // Refills the window's project list (after the project settings change).
  virtual void UpdateProjectDropdown() = 0;
  // The add-in is about to end with the window still open: edits not yet
  // saved are saved, reverted or left in the window, as the user answers
  // the window's own question.
  virtual void AskToSaveChanges() = 0;
  // The window was open before the hub came (its item's open has passed):
  // an activity's window is set up as that open would have set it up.
  virtual void SetUpOpenWindow() {}
  // Ends the handler; an activity's window gets its own bars back.
  virtual void Terminate() = 0;
};

// The about box: one per hub, hidden until shown.
class AboutDialog {
 public:
  virtual ~AboutDialog() = default;

  // Shows "<product> <version>", not modal.
  virtual void ShowMe(const std::string& version, const std::string& product) = 0;
  // Unloads the dialog by code, asking nothing.
  virtual void Unload() = 0;
};

// The hub as the window integration's classes see it.
class WindowsHub : public virtual ServiceHub {
 public:
  using Date = platform::locale::Date;
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;
  using ItemPtr = std::shared_ptr<platform::outlook::Item>;
  using PicturePtr = std::shared_ptr<const platform::office::Picture>;

  // The hub's services; each raises "the ... is not built" when the add-in
  // was built without it.
  virtual WorkLog& WorkLogService() = 0;
  virtual Analyser& AnalyserService() = 0;
  virtual ToolbarUtils& ToolbarUtilsService() = 0;
  // A new set-project dialog, owned by the caller.
  virtual std::shared_ptr<SetProjectDialog> NewSetProjectDialog() = 0;
  // Keeps a dialog made for one use (a problem report, a set-project
  // dialog) until it unloads, `form` being the dialog as a form (null: one
  // that is no form, kept until the shut-down); the shut-down unloads those
  // still open.
  virtual void KeepDialog(std::shared_ptr<void> dialog, platform::ui::Form* form) = 0;

  // The registry: a handler reports its window's close with itself.
  virtual void RemoveExplorer(ExplorerWrapper* explorer) = 0;
  virtual void RemoveInspector(InspectorWrapper* inspector) = 0;

  // Commands and events.
  virtual void SwitchingToTasklog() = 0;
  // Asked at each event of an explorer: when an open explorer could not be
  // read at start-up, it is wrapped now; when Outlook's item windows could
  // not be watched, they are watched, and those open wrapped, now.
  virtual void WatchWindowsAgain() = 0;
  virtual bool SyncData(int32_t& numDays, bool forceSync = false) = 0;
  virtual void GoToTasklog(bool override = false) = 0;
  virtual void ChangeViewToCalendar() = 0;
  virtual void ChangeViewToTable() = 0;
  virtual std::string GetCalendarID() = 0;
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() = 0;
  virtual void ShowSettingsForm(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) = 0;
  virtual void ShowReportForm() = 0;
  virtual void ShowAboutForm() = 0;
  // Composes the problem-report mail with the diagnostic files of `day`.
  virtual void ReportProblem(const std::string& body, Date day, bool All, bool cancelled) = 0;

  // Projects and activity items, through the hub.
  virtual std::optional<int32_t> GetProjects(std::vector<std::string>& projArray, bool withAddProject,
                                             bool withNoProject, bool withAllProjects = false) = 0;
  virtual std::string ValidateProject(const std::string& project) = 0;
  virtual bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                      const std::string& newPeopleRule) = 0;
  virtual std::optional<bool> IsOurItem(const ItemPtr& ItemToCheck) = 0;
  // The item's user property `attrib`, empty when it has none; nothing
  // when it could not be read.
  virtual std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib,
                                                                 const ItemPtr& item) = 0;
  // The activity copy made of an ordinary appointment, saved with the mark
  // naming the appointment of EntryID `copiedFrom`; null when none was made.
  virtual AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr& toDuplicate, const std::string& copiedFrom) = 0;
  virtual bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                   const std::string& newDescription, bool subjectOnly) = 0;
  virtual void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) = 0;

  // Sends the scheduled reports that have fallen due.
  virtual void CreateScheduledReports() = 0;
  // Applies the project's rules again to today's and the `numDays` - 1 days
  // before's activities.
  virtual void ApplyProject(const std::string& project, int32_t numDays) = 0;

  // The toolbar pictures; each null when its file did not load.
  PicturePtr mTallyvaneIcon;
  PicturePtr mTallyvaneIconMask;
  PicturePtr mTallyvaneRefreshIcon;
  PicturePtr mTallyvaneRefreshMaskIcon;
};
