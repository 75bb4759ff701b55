// The work log: the calendar folder that holds the activity items, found
// again at every start through three registry values (or created under the
// default Calendar), its published activity form and its two views, the
// navigation that shows it, and the operations that create and change
// activity items.
//
// The hub owns the one object; other services reach it through the hub.
// Every operation guards each step: a failure writes one line (its prefix,
// the description, a separator and the step label that all operations
// share) and the next step runs. After Terminate every operation returns
// its empty result. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/hub/work_log_service.h"
#include "platform/outlook/events.h"

class GuardedSteps;
namespace platform::outlook {
class Application;
class Items;
class NameSpace;
class Views;
}  // namespace platform::outlook

class TallyvaneWorkLog : public WorkLog {
 public:
  using FolderPtr = std::shared_ptr<platform::outlook::MAPIFolder>;

  TallyvaneWorkLog();
  ~TallyvaneWorkLog() override;

  void Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                  std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) override;
  void Terminate() override;

  // Start-up: locate or create the folder and ensure its views (the list
  // view refreshed from its file on a new version), then publish the form
  // and watch the folder for added items.
  void TallyvaneWorkLog_CreateWorkLog(bool newVersion) override;
  void LoadForms() override;

  bool CheckView(const FolderPtr& worklogfolder, const std::string& view);
  void CreateViews(const FolderPtr& worklogfolder);
  void CreateMyView(platform::outlook::Views& objviews, const std::string& myName, const std::string& filename,
                    int myType);
  bool isBCM() const { return mBCMFolder != nullptr; }

  // Folder location.
  FolderPtr GetSyncedWorkLog(bool createIt) override;
  std::string GetCalendarID() override;
  // The folder at a path of the "Outlook Folder" form ("/" taken as "\").
  FolderPtr GetFolder(std::string& strFolderPath);
  // The folder whose EntryID is `id`: under `folderToCheck`, or in every
  // store (the last store's match wins) without it.
  FolderPtr FindFolderByID(const std::string& id, const FolderPtr& folderToCheck = nullptr);
  // Replaces an ordinary appointment added to the work log by an activity
  // item; the added one goes only once its copy is saved.
  void mLogItems_ItemAdd(const std::shared_ptr<platform::outlook::Item>& item);

  // Navigation.
  void GoToLog(bool override = false) override;
  void SwitchingToTasklog() override;
  void SetTableView() override;
  void SetCalendarView() override;
  void UpdateCalView() override;

  // Activity items.
  AppointmentPtr CreateCalendarItem(const std::string& project, const std::string& newDescription,
                                    const std::string& newApplication, const std::string& newContacts,
                                    int32_t newDuration, Date newStart, Date newEnd, const std::string& body,
                                    bool display = false, bool saveIt = true) override;
  int32_t UpdateCalendarItem(const AppointmentPtr& item, const std::string& project,
                             const std::string& newDescription, const std::string& newApplication,
                             const std::string& newContacts, int32_t newDuration, Date newStart, Date newEnd,
                             const std::string& body, bool newItem, bool closeIt, bool saveIt = true) override;
  bool IsContinuable(const AppointmentPtr& item) override;
  ItemBody GetBody(const AppointmentPtr& item) override;
  bool ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                             const std::string& newApplication, std::string& newProject,
                             const std::string& newContacts, Date newStart, Date newEnd,
                             const std::optional<std::string>& newBody) override;
  bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                           const std::string& newDescription, bool subjectOnly) override;
  AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr& toDuplicate, bool display = false,
                                         bool save = true, const std::string& copiedFrom = "") override;
  void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) override;
  bool ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) override;
  std::optional<bool> IsOurItem(const ItemPtr& item) override;
  platform::outlook::Variant GetAttribute(const std::string& attrib, const ItemPtr& item) override;
  std::string CreateSubject(const std::string& project, const std::string& application,
                            const std::string& description);
  // Time in seconds as "(m min)", with ".5" for a half minute.
  std::string CreateDurationString(int32_t duration);
  void InitBCMProjects() override;

  std::string mTraceInfo;
  FolderPtr mCalendarFolder;
  FolderPtr mBCMFolder;

 private:
  void SwitchToView(const std::string& view);
  void HandleFolderChange(const FolderPtr& folder);
  // Reads the list-view file of the installation; "" when it cannot be
  // read (the reason is logged).
  std::string ReadViewFile(GuardedSteps& steps, const std::string& filename);
  // Refreshes "Tallyvane List" from its file, unless the file cannot be
  // read, is empty or does not parse.
  void RefreshListView(GuardedSteps& steps, const FolderPtr& folder);
  // Records the e-mail guard after Outlook refused a guarded read.
  void NoteGuardRefusal(GuardedSteps& steps, const std::string& what);
  // What one publication of the activity form came to.
  struct FormPublication {
    std::string message_class;  // the template's form class; "" when unread
    bool stored = false;        // published into the personal registry
    std::string refusal;        // why it was not stored, when the store refused it
  };
  // Publishes the form of the template at `path` through an item made in
  // `folder`, and closes that item.
  FormPublication PublishForm(GuardedSteps& steps, const FolderPtr& folder, const std::string& path);
  // The project to store: `project` when it is a valid name, else the
  // rules' answer for the subject text.
  std::string AcceptedProject(const std::string& project, const std::string& subjectText);
  // CreateCalendarItem, the item carrying the mark of a copy `copiedFrom`
  // the appointment of that EntryID (none when empty) from its first save;
  // null, and nothing saved, when the mark cannot be written.
  AppointmentPtr AddActivityItem(const std::string& project, const std::string& newDescription,
                                 const std::string& newApplication, const std::string& newContacts,
                                 int32_t newDuration, Date newStart, Date newEnd, const std::string& body,
                                 bool display, bool saveIt, const std::string& copiedFrom);
  void LinkToContactManager(GuardedSteps& steps, const AppointmentPtr& item, const std::string& project);

  WorkLogHub* main_ = nullptr;
  std::shared_ptr<platform::outlook::Application> app_;
  std::shared_ptr<platform::outlook::NameSpace> ns_;
  LogSink* log_ = nullptr;
  bool terminated_ = false;

  FolderPtr mWorkLogFolder;
  std::string mWorkLogPath;
  bool mWorkLogCreated = false;
  FolderPtr mBCMProjectsFolder;
  FolderPtr mBCMHistoryFolder;
  std::string mCurrentView;
  std::string mLastItemEntryID;
  std::string mStepLabel;
  std::shared_ptr<platform::outlook::Items> mLogItems;
  platform::outlook::Subscription item_add_;
};
