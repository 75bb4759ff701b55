// The hub over recording doubles of its neighbours, in a real store: the
// connection gate, start-up settings, the order of start and shut-down, the
// window registry, the forwarders and the one-time migration.
#include "addin/hub/tallyvane_main.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "addin/hub/connect.h"
#include "platform/events/event_queue.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/ui/message_box.h"
#include "platform/win/win32_registry.h"
#include "tests/addin_hub/service_doubles.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

namespace ol = platform::outlook;

// The settings key that the tests write under either hive and read back from the current user.
constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";
constexpr int kCalendar = 9;

// Each test starts with an application named "Test" and a recording journal. The hub is built only
// by Start, and reached through the Connect it makes.
class HubTest : public AddInEnvironment {
 protected:
  HubTest() : app_(ol::Application::Open("Test")) {}
  ~HubTest() override {
    // Drops the connection first, then clears the event queue, so nothing one test queued runs in
    // the next.
    connect_.reset();
    platform::events::Clear();
  }

  static void PutText(HKEY hive, const std::string& name, const std::string& text) {
    // The size counts the terminating NUL that REG_SZ data carries: "2.1" is written as 4 bytes.
    Put(hive, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
  }
  static void PutNumber(HKEY hive, const std::string& name, DWORD number) {
    // Stores the value as a DWORD. The granule case uses this to write a number where text is
    // expected.
    Put(hive, name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  static void Put(HKEY hive, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
    HKEY key = nullptr;
    // An ASSERT failure here returns only from this helper; the test itself goes on.
    ASSERT_EQ(RegCreateKeyExA(hive, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, type, data, size);
    RegCloseKey(key);
  }
  static std::string GetText(const std::string& name) {
    char buffer[256] = {};
    DWORD size = sizeof(buffer);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    LSTATUS s = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return s == ERROR_SUCCESS ? std::string(buffer) : "<none>";
  }

  std::shared_ptr<ol::MAPIFolder> Calendar() { return app_->GetNamespace("MAPI")->GetDefaultFolder(kCalendar); }
  // With a hub running, adding a window fires the hub's new-explorer handling.
  std::shared_ptr<ol::Explorer> OpenExplorer() { return app_->Explorers()->Add(Calendar()); }
  // Leaving `save` false keeps the item unsaved, which the matching tests need.
  std::shared_ptr<ol::Item> AddAppointment(const std::string& subject, bool save = true) {
    auto item = Calendar()->Items()->Add();
    item->SetSubject(subject);
    if (save) item->Save();
    return item;
  }

  // Connects and, unless told otherwise, delivers the mail logon.
  void Start(ServiceMakers makers, bool logon = true) {
    // Connects as at host start-up, then fires the mail logon unless told not to. It drains events
    // last, so work queued by either step has run before the test looks.
    connect_ = std::make_unique<Connect>(std::move(makers));
    platform::office::Custom custom;
    connect_->OnConnection(app_, platform::office::ConnectMode::kStartup,
                           std::make_shared<platform::office::AddInInst>("Tallyvane.Connect", ""), custom);
    if (logon) app_->OnMapiLogonComplete.Fire();
    platform::events::Drain();
  }
  void Disconnect() {
    platform::office::Custom custom;
    connect_->OnDisconnection(platform::office::RemoveMode::kHostShutdown, custom);
  }
  TallyvaneMain& Hub() { return *connect_->Hub(); }
  // Rereads the whole debug log on every call.
  std::string Log() { return ReadFile(DataFile("WorkLogTrace1.out")); }
  // Nothing follows the debug log's stop line.
  bool EndsWithStopLine() {
    // Finds the last stop line, then the CRLF after it, and succeeds only if nothing but CR and LF
    // follows. "…STOP\r\n" passes and "…STOP\r\nTLMain x" fails. A stop line with no CRLF after it
    // also passes.
    std::string log = Log();
    size_t stop = log.rfind("TRACE SESSION STOP");
    return stop != std::string::npos &&
           log.find_first_not_of("\r\n", log.find("\r\n", stop)) == std::string::npos;
  }
  bool Logged(const std::string& text) { return Log().find(text) != std::string::npos; }

  // Declared before app_ and connect_, so it is destroyed after them and the doubles can still
  // note while the connection is torn down.
  Journal journal_;
  std::shared_ptr<ol::Application> app_;
  std::unique_ptr<Connect> connect_;
};

// The hub should start only when at least one explorer or item window is open at connection time.
// Each case uses a new application and deletes the log, so windows and log lines from earlier
// cases cannot count.
TEST_F(HubTest, ConnectionStartsTheHubOnlyWithAWindowOpen) {
  struct Case {
    int explorers;
    int inspectors;
    bool count_unreadable;
    bool hub;
  } cases[] = {
      {0, 0, false, false}, {1, 0, false, true}, {0, 1, false, true}, {2, 1, false, true},
      // A count that cannot be read is no count of nought.
      {1, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.explorers) + " explorers, " + std::to_string(c.inspectors) + " inspectors");
    std::filesystem::remove(DataFile("WorkLogTrace1.out"));
    // The name encodes the case, e.g. "Gate21" for two explorers and one item window, and
    // "Gate10u" for the unreadable count.
    app_ = ol::Application::Open("Gate" + std::to_string(c.explorers) + std::to_string(c.inspectors) +
                                 (c.count_unreadable ? "u" : ""));
    for (int i = 0; i < c.explorers; ++i) OpenExplorer();
    for (int i = 0; i < c.inspectors; ++i) AddAppointment("Open " + std::to_string(i))->Display();
    // Injected after the windows are open, so only the hub's own count of explorers fails, and
    // only once.
    if (c.count_unreadable) app_->Faults().Inject("Explorers", "Count", ol::Fault::Once(440, "busy"));
    Start(AllDoubles(journal_));
    EXPECT_EQ(connect_->Hub() != nullptr, c.hub);
    EXPECT_EQ(std::filesystem::exists(DataFile("WorkLogTrace1.out")), c.hub);
    Disconnect();
    // Dropped so the next case's Start builds a new Connect.
    connect_.reset();
  }
}

// Connected with no window open: a window opened later builds no hub. The journal stays empty
// because no double was even called.
TEST_F(HubTest, AWindowOpenedAfterAnIdleConnectionStartsNothing) {
  Start(AllDoubles(journal_));
  OpenExplorer();
  platform::events::Drain();
  EXPECT_EQ(connect_->Hub(), nullptr);
  EXPECT_TRUE(journal_.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(DataFile("WorkLogTrace1.out")));
}

// Each case sets the stored version, migration flag and granule text, and the host version. It
// then checks what the hub read. For example, no stored version means a new version and a
// migration due; "2.1" with "true" in lower case still counts as due; granule "270" gives 4; and
// unreadable, overflowing or zero granules keep the default 5.
TEST_F(HubTest, StartUpReadsTheSettings) {
  struct Case {
    std::optional<std::string> version, migrated, granule;
    std::string outlook;
    bool new_version, migration_due;
    int32_t granule_size;
    bool outlook2003, outlook2007;
    // The value stored as a number: the tracker reads strings only and
    // keeps its default, and so must the add-in.
    bool granule_as_number = false;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "12.0", true, true, 5, true, true},
      {"2.0", "True", "360", "11.0", true, false, 6, true, false},
      {"2.1", "true", "330", "10.0", false, true, 6, false, false},
      {"2.1", "True", "270", "12.0", false, false, 4, true, true},
      {"2.1", "True", "abc", "12.0", false, false, 5, true, true},
      {"2.1", "True", "40000", "12.0", false, false, 5, true, true},
      {"2.1", "True", "0", "12.0", false, false, 5, true, true},
      {"2.1", "True", "360", "12.0", false, false, 5, true, true, true},
  };
  // Gives each case its own application name, e.g. "Start0".
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(run));
    // Clears every stored value, so a value from an earlier case cannot leak into this one.
    RegDeleteKeyA(HKEY_CURRENT_USER, kProductKey);
    if (c.version) PutText(HKEY_CURRENT_USER, "CurrentVersion", *c.version);
    if (c.migrated) PutText(HKEY_CURRENT_USER, "V2 Migrated", *c.migrated);
    // std::stoul turns "360" into the number 360 for the DWORD case.
    if (c.granule && c.granule_as_number) PutNumber(HKEY_CURRENT_USER, "Granule Size", std::stoul(*c.granule));
    if (c.granule && !c.granule_as_number) PutText(HKEY_CURRENT_USER, "Granule Size", *c.granule);
    app_ = ol::Application::Open("Start" + std::to_string(run++));
    app_->SetVersion(c.outlook);
    OpenExplorer();
    Start(AllDoubles(journal_));
    EXPECT_EQ(Hub().mNewVersion, c.new_version);
    // Every start writes "2.1" back, whatever version was stored before.
    EXPECT_EQ(GetText("CurrentVersion"), "2.1");
    EXPECT_EQ(Hub().mV2MigrationRequired, c.migration_due);
    EXPECT_EQ(Hub().mGranuleSize, c.granule_size);
    // The display size is "6" only for granule 6. The case with granule 4 still expects "5".
    EXPECT_EQ(Hub().mCalDisplaySize, c.granule_size == 6 ? "6" : "5");
    EXPECT_EQ(Hub().mOutlook2003orLater, c.outlook2003);
    EXPECT_EQ(Hub().mOutlook2007orLater, c.outlook2007);
    // No installation: no tracker path and no pictures.
    EXPECT_EQ(Hub().mTrackerInstallPath, "");
    EXPECT_EQ(Hub().mTallyvaneIcon, nullptr);
    Disconnect();
  }
  // "abc" and "40000" are the cases that must log these two failures. The missing installation
  // accounts for the three picture failures.
  EXPECT_TRUE(Logged("TLMaininit failed on a call: Type mismatch "));
  EXPECT_TRUE(Logged("TLMaininit failed on a call: Overflow "));
  EXPECT_TRUE(Logged("icon load failed"));
  EXPECT_TRUE(Logged("mask load failed"));
  EXPECT_TRUE(Logged("clock load failed"));
}

TEST_F(HubTest, AnUnreadableOutlookVersionClearsBothFlags) {
  // Starts without the logon so the fault can be injected before the hub's start-up reads the
  // version. The hub still wraps the open explorer afterwards.
  OpenExplorer();
  Start(AllDoubles(journal_), false);
  app_->Faults().Inject("Application", "Version", ol::Fault::Always(440, "no version"));
  app_->OnMapiLogonComplete.Fire();
  EXPECT_FALSE(Hub().mOutlook2003orLater);
  EXPECT_FALSE(Hub().mOutlook2007orLater);
  EXPECT_TRUE(Logged("Run failed no version entry"));
  EXPECT_TRUE(journal_.Has("Explorer.Initialize 1"));
}

// Start-up is checked pairwise: each listed call must come before the next. Shut-down is checked
// as an exact sequence.
TEST_F(HubTest, StartAndStopCallTheServicesInOrder) {
  OpenExplorer();
  AddAppointment("Standup")->Display();
  Start(AllDoubles(journal_));
  const char* order[] = {"ToolbarUtils.Initialize", "ProjectSettingsForm.Initialise", "ReportForm.Initialise",
                         "WorkLog.Initialize", "DataHandler.Initialize", "Analyser.Initialize", "Report.Initialize",
                         "ProjectManager.Initialize", "WorkLog.CreateWorkLog new", "WorkLog.LoadForms",
                         "ProjectManager.InitProjects", "WorkLog.InitBCMProjects", "Explorer.Initialize 1",
                         "Explorer.CreateToolbars 1", "Inspector.Initialize 1"};
  for (size_t i = 1; i < std::size(order); ++i) {
    EXPECT_LT(journal_.Index(order[i - 1]), journal_.Index(order[i])) << order[i - 1] << " before " << order[i];
  }
  // Cleared so the shut-down list is compared against nothing else.
  journal_.calls.clear();
  Disconnect();
  // An open activity window asks about unsaved edits while the services run.
  std::vector<std::string> stop = {"Inspector.AskToSaveChanges 1", "WorkLog.Terminate", "Analyser.Terminate", "Report.Terminate",
                                   "ProjectManager.Terminate", "DataHandler.Terminate", "Inspector.Terminate 1",
                                   "Explorer.Terminate 1", "ProjectSettingsForm.Unload", "ReportForm.Unload",
                                   "AboutBoxForm.Unload"};
  EXPECT_EQ(journal_.calls, stop);
  std::string log = Log();
  EXPECT_NE(log.find("Main terminate"), std::string::npos);
  // Checks the log's cleanup lines too: the work log is cleaned before the data handler.
  EXPECT_LT(log.find("clean worklog"), log.find("clean data handler"));
  // The stop line is the last line.
  EXPECT_TRUE(EndsWithStopLine()) << log;
}

// After an explicit Terminate, the disconnection must neither write to the log nor call any
// service.
TEST_F(HubTest, ASecondTerminateWritesNothing) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  Hub().Terminate();
  std::string log = Log();
  journal_.calls.clear();
  Disconnect();
  EXPECT_EQ(Log(), log);
  EXPECT_TRUE(journal_.calls.empty());
}

TEST_F(HubTest, WithNoNeighbourBuiltStartUpCompletes) {
  OpenExplorer();
  // With no makers at all, each missing service is logged under the prefix of the step that needed
  // it, and start-up still completes.
  Start(ServiceMakers{});
  EXPECT_TRUE(Logged("TLMaininit failed on a call: the work log is not built"));
  EXPECT_TRUE(Logged("Run failed the project manager is not built init projects"));
  EXPECT_TRUE(Logged("AddExplorer error the explorer handler is not built:Init handler"));
  // Passed by reference. The only expectation is the logged error, since no data handler exists to
  // change it.
  int32_t days = 3;
  Hub().SyncData(days);
  EXPECT_TRUE(Logged("sd error the data handler is not built:sd"));
  Disconnect();
  // The disconnection still writes the stop line without any service.
  EXPECT_TRUE(Logged("TRACE SESSION STOP"));
}

// Explorers are numbered in the order the hub meets them. The list's first entry is the second
// window opened. Closing a window removes only its own handler, and closing the last one ends the
// hub.
TEST_F(HubTest, ExplorersAreNumberedAndTheLastOneEndsTheHub) {
  auto first = OpenExplorer();
  auto second = OpenExplorer();
  Start(AllDoubles(journal_));
  // Wrapped last to first.
  EXPECT_LT(journal_.Index("Explorer.Initialize 1"), journal_.Index("Explorer.Initialize 2"));
  ASSERT_EQ(Hub().ExplorerList().size(), 2u);
  EXPECT_EQ(Hub().ExplorerList()[0]->mExplorer, second);
  auto third = OpenExplorer();
  EXPECT_TRUE(journal_.Has("Explorer.Initialize 3"));
  second->Close();
  EXPECT_EQ(Hub().ExplorerList().size(), 2u);
  // After the second window closes, the first window's handler must still be in place.
  EXPECT_FALSE(journal_.Has("Explorer.Terminate 1"));
  first->Close();
  third->Close();
  EXPECT_TRUE(Hub().Terminated());
  EXPECT_TRUE(Logged("last explorer gone - clean up"));
  // Numbers are never reused: a hub that ended wraps nothing more.
  OpenExplorer();
  EXPECT_FALSE(journal_.Has("Explorer.Initialize 4"));
}

// An open item window keeps the hub alive when the last explorer closes. Its close is still heard
// before the services end.
TEST_F(HubTest, AnOpenItemWindowKeepsTheHubAfterTheLastExplorer) {
  auto explorer = OpenExplorer();
  auto item = AddAppointment("Review");
  auto window = item->Display();
  Start(AllDoubles(journal_));
  explorer->Close();
  EXPECT_FALSE(Hub().Terminated());
  // Its handler still hears the window close before the hub ends.
  window->Close(1);
  EXPECT_TRUE(journal_.Has("Inspector.Close 1"));
  Disconnect();
  EXPECT_LT(journal_.Index("Inspector.Close 1"), journal_.Index("WorkLog.Terminate"));
}

// A count that cannot be read is no count of nought: the item window's
// handler stays until the disconnection ends the hub.
TEST_F(HubTest, AnUnreadableCountKeepsTheHubUntilTheDisconnection) {
  // The failed count of item windows, hit when the explorer closes, must not end the hub. The
  // handler stays until Disconnect terminates it.
  auto explorer = OpenExplorer();
  AddAppointment("Review")->Display();
  Start(AllDoubles(journal_));
  app_->Faults().Inject("Inspectors", "Count", ol::Fault::Once(440, "busy"));
  explorer->Close();
  EXPECT_FALSE(Hub().Terminated());
  EXPECT_EQ(Hub().InspectorList().size(), 1u);
  Disconnect();
  EXPECT_TRUE(journal_.Has("Inspector.Terminate 1"));
}

// Dead is what Outlook no longer lists; a window whose caption cannot be
// read is open, its menu in use.
TEST_F(HubTest, OnlyAnExplorerKnownClosedLeavesAsDead) {
  // Three windows: one whose caption always fails, one whose handler stopped listening before it
  // closed, and one closed while the window list fails once. Only the later close, with a readable
  // list, sweeps out the unheard handler; the unreadable one stays.
  auto unreadable = OpenExplorer();
  auto unheard = OpenExplorer();
  auto closing = OpenExplorer();
  Start(AllDoubles(journal_));
  app_->Faults().Inject("Explorer", "Caption", ol::Fault::Always(440, "busy"), unreadable.get());
  // The cast relies on the hub's list holding explorer doubles, and on entry 1 belonging to the
  // window closed next.
  static_cast<ExplorerDouble&>(*Hub().ExplorerList()[1]).StopListening();
  unheard->Close();
  app_->Faults().Inject("Explorers", "Item", ol::Fault::Once(440, "busy"));
  closing->Close();  // the list cannot be read: nothing is taken for dead
  EXPECT_FALSE(Logged("Removed dead: "));
  EXPECT_EQ(Hub().ExplorerList().size(), 2u);
  OpenExplorer()->Close();
  EXPECT_TRUE(Logged("Removed dead: 1"));
  ASSERT_EQ(Hub().ExplorerList().size(), 1u);
  EXPECT_EQ(Hub().ExplorerList()[0]->mExplorer, unreadable);
  EXPECT_FALSE(Hub().Terminated());
}

// Displaying a saved item twice gives it one handler. Two unsaved items get one each. An unsaved
// item never displayed matches no handler, while the saved one matches.
TEST_F(HubTest, OneHandlerPerItemAndUnsavedItemsMatchOnlyThemselves) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  auto saved = AddAppointment("Saved");
  saved->Display();
  // Looks the same saved item up again by subject, so the second window shows the same item.
  app_->GetNamespace("MAPI")->GetDefaultFolder(kCalendar)->Items()->Item("Saved")->Display();
  EXPECT_EQ(Hub().InspectorList().size(), 1u);
  auto unsaved1 = AddAppointment("New 1", false);
  auto unsaved2 = AddAppointment("New 2", false);
  unsaved1->Display();
  unsaved2->Display();
  EXPECT_EQ(Hub().InspectorList().size(), 3u);
  EXPECT_TRUE(Hub().IsInspector(unsaved1));
  EXPECT_FALSE(Hub().IsInspector(AddAppointment("New 3", false)));
  EXPECT_TRUE(Hub().IsInspector(saved));
}

// A handler with no item is skipped when matching, including a null item, and RegularCleanUp
// terminates and drops it.
TEST_F(HubTest, ADeadHandlerIsPassedOverAndCleanedUp) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  AddAppointment("Gone")->Display();
  auto& dead = static_cast<InspectorDouble&>(*Hub().InspectorList()[0]);
  dead.item_gone = true;
  EXPECT_FALSE(Hub().IsInspector(AddAppointment("Other")));
  EXPECT_FALSE(Hub().IsInspector(nullptr));
  Hub().RegularCleanUp();
  EXPECT_TRUE(Hub().InspectorList().empty());
  EXPECT_TRUE(journal_.Has("Inspector.Terminate 1"));
}

// A handler whose item cannot be read now still holds its window, and
// perhaps the user's edits: neither a new window nor the clean-up drops it,
// and an item it might show is taken for open.
TEST_F(HubTest, AnUnreadableHandlerStaysAndCountsAsOpen) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  auto first = AddAppointment("First");
  first->Display();
  // The fault hits only the first item, and always. While it stands, any new item counts as open;
  // once cleared, "Fourth" does not.
  app_->Faults().Inject("AppointmentItem", "EntryID", ol::Fault::Always(440, "busy"), first.get());
  AddAppointment("Second")->Display();
  Hub().RegularCleanUp();
  EXPECT_EQ(Hub().InspectorList().size(), 2u);
  EXPECT_TRUE(Hub().IsInspector(AddAppointment("Third")));
  app_->Faults().Clear();
  EXPECT_FALSE(Hub().IsInspector(AddAppointment("Fourth")));
}

// An item window that is not an appointment gets no handler. Instead, the Tallyvane bar is
// removed, the standard bar is enabled, and the calendar id is asked for.
TEST_F(HubTest, AMailWindowGetsTheStandardBarBack) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  auto mail = app_->CreateItem(ol::kOlMailItem);
  mail->Display();
  EXPECT_TRUE(Hub().InspectorList().empty());
  EXPECT_TRUE(journal_.Has("ToolbarUtils.RemoveMyToolbar Tallyvane"));
  EXPECT_TRUE(journal_.Has("ToolbarUtils.EnableStandardToolBar"));
  EXPECT_TRUE(journal_.Has("WorkLog.GetCalendarID"));
}

TEST_F(HubTest, ANewInboxMailChecksTheScheduledReports) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  // The folder number is taken as it stands; saving an item in it and draining must lead to the
  // scheduled report check.
  auto inbox = app_->GetNamespace("MAPI")->GetDefaultFolder(6);
  auto mail = inbox->Items()->Add();
  mail->SetSubject("Hello");
  mail->Save();
  platform::events::Drain();
  EXPECT_TRUE(journal_.Has("Report.CreateScheduledReports"));
}

// Every case runs once with the services working and once with all of them raising. `error` is the
// text the failing run must log, or "" for a forwarder that logs nothing. `callee` must be noted
// in both runs, since a double notes before it raises.
TEST_F(HubTest, ForwardersPassOnAndFailWithTheirPrefix) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  TallyvaneMain& hub = Hub();
  std::vector<std::string> projects;
  std::string project = "";
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* error;  // "" for a silent forwarder
    const char* callee;
  } cases[] = {
      {"GoToTasklog", [&] { hub.GoToTasklog(); }, "GoTo error service broke:switch", "WorkLog.GoToLog 0"},
      {"GetCalendarID", [&] { EXPECT_EQ(hub.GetCalendarID(), journal_.fail ? "" : "id"); }, "GetCalendarID error ",
       "WorkLog.GetCalendarID"},
      {"ChangeViewToCalendar", [&] { hub.ChangeViewToCalendar(); }, "CalView error ", "WorkLog.SetCalendarView"},
      {"ChangeViewToTable", [&] { hub.ChangeViewToTable(); }, "tableview error ", "WorkLog.SetTableView"},
      {"GetWorkLog", [&] { hub.GetWorkLog(); }, "getlog error service broke:getlog", "WorkLog.GetSyncedWorkLog 0"},
      {"CreateCalendarItem", [&] { hub.CreateCalendarItem("p", "d", "a", "c", 5, 0, 0, "b"); }, "create item error ",
       "WorkLog.CreateCalendarItem display 0 save 1"},
      {"IsContinuable", [&] { EXPECT_EQ(hub.IsContinuable(nullptr), !journal_.fail); }, "IsContinuable error ",
       "WorkLog.IsContinuable"},
      {"ExtraCalendarItemInfo",
       [&] {
         // Reset each run, so the failing run can expect the string left untouched.
         project = "";
         EXPECT_EQ(hub.ExtraCalendarItemInfo(nullptr, "d", "a", project, "c", 0, 0, "b"), !journal_.fail);
         EXPECT_EQ(project, journal_.fail ? "" : "Ruled");
       },
       "", "WorkLog.ExtraCalendarItemInfo"},
      {"GetBody",
       [&] {
         const ItemBody body = hub.GetBody(nullptr);
         EXPECT_EQ(body.known, !journal_.fail);
         EXPECT_EQ(body.text.value_or(""), journal_.fail ? "" : "body");
       },
       "", "WorkLog.GetBody"},
      {"CreateCalendarDuplicate", [&] { hub.CreateCalendarDuplicate(nullptr, ""); }, "",
       "WorkLog.CreateCalendarDuplicate display 0 save 1"},
      {"RefreshCalendarItem", [&] { hub.RefreshCalendarItem(nullptr, "p", "d", false); }, "",
       "WorkLog.RefreshCalendarItem"},
      {"HandleProjectSetorChange", [&] { hub.HandleProjectSetorChange(nullptr, "p"); }, "",
       "WorkLog.HandleProjectSetorChange"},
      {"ApplyProjectToItem",
       [&] { EXPECT_EQ(hub.ApplyProjectToItem("p", nullptr).has_value(), !journal_.fail); }, "",
       "WorkLog.ApplyProjectToItem"},
      {"IsOurItem", [&] { EXPECT_EQ(hub.IsOurItem(nullptr).has_value(), !journal_.fail); }, "", "WorkLog.IsOurItem"},
      {"GetAttribute",
       [&] { EXPECT_EQ(hub.GetAttribute("Project", nullptr).has_value(), !journal_.fail); }, "",
       "WorkLog.GetAttribute"},
      {"GetProjects", [&] { EXPECT_EQ(hub.GetProjects(projects, false, true).has_value(), !journal_.fail); }, "",
       "ProjectManager.GetProjects"},
      {"UpdateorAddProject", [&] { hub.UpdateorAddProject("p", "", "", "", "1", false, false); }, "",
       "ProjectManager.UpdateorAddProject p 1"},
      {"UpdateorAddProjectRule", [&] { hub.UpdateorAddProjectRule("p", "s", ""); }, "",
       "ProjectManager.UpdateorAddProjectRule"},
      {"DeleteProject", [&] { hub.DeleteProject("p"); }, "", "ProjectManager.DeleteProject"},
      {"PutBackStoredProjects", [&] { hub.PutBackStoredProjects(); }, "put back projects error ",
       "ProjectManager.PutBackStoredProjects"},
      {"ValidateProject", [&] { hub.ValidateProject("p"); }, "validate proj error ", "ProjectManager.ValidateProject"},
      {"WhatProject", [&] { EXPECT_EQ(hub.WhatProject("s", ""), journal_.fail ? "" : "Acme"); }, "What proj error ",
       "ProjectManager.WhatProject"},
      {"IsProject", [&] { hub.IsProject("p", "s", ""); }, "Is proj error ", "ProjectManager.IsProject"},
      {"GetProjectPrecedence", [&] { hub.GetProjectPrecedence("p"); }, "get projectprecedence error ",
       "ProjectManager.GetProjectPrecedence"},
      {"GetProjectSubRule", [&] { hub.GetProjectSubRule("p"); }, "get projectsubrule error ",
       "ProjectManager.GetProjectSubRule"},
      {"GetProjectNotSubRule", [&] { hub.GetProjectNotSubRule("p"); }, "get projectnotsubrule error ",
       "ProjectManager.GetProjectNotSubRule"},
      {"GetProjectPeopleRule", [&] { hub.GetProjectPeopleRule("p"); }, "get projectpeoplerule error ",
       "ProjectManager.GetProjectPeopleRule"},
      {"GetProjectBillableRule", [&] { EXPECT_EQ(hub.GetProjectBillableRule("p"), !journal_.fail); },
       "get projectbillablerule error ", "ProjectManager.GetProjectBillableRule"},
      {"ApplyProject", [&] { hub.ApplyProject("p", 7); }, "ApplyProjectservice broke", "Analyser.ApplyProject"},
      {"ReturnMatchingItem", [&] { hub.ReturnMatchingItem("Start", 0); }, "ReturnMatchingItemservice broke",
       "Analyser.ReturnMatchingItem"},
      {"ShowSettingsForm", [&] { hub.ShowSettingsForm("No Project", nullptr); }, "Showformservice broke",
       "ProjectSettingsForm.ShowMe No Project"},
      {"ShowReportForm", [&] { hub.ShowReportForm(); }, "Showreportformservice broke", "ReportForm.ShowMe"},
      {"ShowAboutForm", [&] { hub.ShowAboutForm(); }, "Showaboutformservice broke",
       "AboutBoxForm.ShowMe Tallyvane 2.1"},
      {"SyncData",
       [&] {
         // Starts at 62. On success the double's 7 comes back through the reference; on failure it
         // stays 62.
         int32_t days = 62;
         hub.SyncData(days);
         EXPECT_EQ(days, journal_.fail ? 62 : 7);
       },
       "sd error service broke:sd", "DataHandler.SyncData 62 0"},
      {"UpdateCalendarItem", [&] { EXPECT_EQ(hub.UpdateCalendarItem(nullptr, "", "", "", "", 0, 0, 0, "", 0, 0), 0); },
       "", "WorkLog.UpdateCalendarItem save 1"},
  };
  // The working pass runs first for all cases, then the failing pass.
  for (bool fail : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fail ? " failing" : ""));
      journal_.calls.clear();
      journal_.fail = fail;
      // What this call logs: the log keeps its file open for the session.
      const size_t logged_before = Log().size();
      c.call();
      EXPECT_TRUE(journal_.Has(c.callee));
      // Keeps only what this call added: with 500 bytes logged before, substr(500) is this call's
      // output.
      std::string log = Log().substr(logged_before);
      // A working run, or a silent forwarder, must log no service error. A failing one must log
      // its prefix, which the error text follows.
      if (!fail || *c.error == '\0') {
        EXPECT_EQ(log.find("service broke"), std::string::npos) << log;
      } else {
        EXPECT_NE(log.find(c.error), std::string::npos) << log;
      }
    }
  }
}

TEST_F(HubTest, ValidateAndUpdateLogWhatTheServiceSays) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  EXPECT_EQ(Hub().ValidateProject("Acme"), "");
  // The empty validation text is logged as is, so the line ends right after the colon.
  EXPECT_TRUE(Logged("validate error: \r\n"));
  journal_.update_result = 3;
  EXPECT_EQ(Hub().UpdateCalendarItem(nullptr, "", "", "", "", 0, 0, 0, "", false, false), 3);
  // A nonzero result from the work log is both handed back and logged with its number.
  EXPECT_TRUE(Logged("Main update failed with error: 3"));
}

// After Terminate, forwarders return empty values and reach no service.
TEST_F(HubTest, AfterTerminateOperationsDoNothing) {
  OpenExplorer();
  Start(AllDoubles(journal_));
  Hub().Terminate();
  journal_.calls.clear();
  EXPECT_EQ(Hub().WhatProject("s", ""), "");
  Hub().GoToTasklog();
  Hub().SwitchingToTasklog();
  EXPECT_TRUE(journal_.calls.empty());
}

class MigrationTest : public HubTest {
 protected:
  // Builds a "Tallyvane" folder under the calendar with `items` saved items. It hands that folder
  // to the work log double before Start, so the migration walks it.
  void StartWithLog(int items) {
    OpenExplorer();
    auto log = Calendar()->Folders()->Add("Tallyvane");
    for (int i = 0; i < items; ++i) {
      auto item = log->Items()->Add();
      item->SetSubject("Item " + std::to_string(i));
      item->Save();
    }
    journal_.work_log_folder = log;
    Start(AllDoubles(journal_));
  }
};

TEST_F(MigrationTest, AnEmptyWorkLogIsMigratedAtOnce) {
  StartWithLog(0);
  // The migration needs the flag to be due; with no stored flag, start-up sets it.
  ASSERT_TRUE(Hub().mV2MigrationRequired);
  Hub().MigrateToV2();
  // An empty log finishes at once: the flag is cleared, "True" is stored, and the synced log was
  // asked for with its flag set.
  EXPECT_FALSE(Hub().mV2MigrationRequired);
  EXPECT_EQ(GetText("V2 Migrated"), "True");
  EXPECT_TRUE(journal_.Has("WorkLog.GetSyncedWorkLog 1"));
}

TEST_F(MigrationTest, AFailingItemIsLoggedAndTheMigrationEnds) {
  StartWithLog(4);
  // One item's read fails once. The migration logs it under the "AddExplorer error" prefix and
  // still records itself as done.
  app_->Faults().Inject("AppointmentItem", "ReminderPlaySound", ol::Fault::Once(440, "unreadable"));
  Hub().MigrateToV2();
  EXPECT_TRUE(Logged("AddExplorer error unreadable:"));
  EXPECT_EQ(GetText("V2 Migrated"), "True");
  // A second call does nothing.
  std::string log = Log();
  Hub().MigrateToV2();
  EXPECT_EQ(Log(), log);
}

TEST_F(MigrationTest, TheLastExplorerClosingInAPumpEndsTheHubSafely) {
  StartWithLog(4);
  // Item(1) is the only explorer StartWithLog opened.
  auto explorer = app_->Explorers()->Item(1);
  // At the second progress update the user closes the last window.
  int pumps = 0;
  // The posted task runs when the migration drains events. Closing the only window there ends the
  // hub mid-migration: "V2 Migrated" is never written, and the stop line stays last.
  platform::events::Post([&] {
    if (++pumps == 1) explorer->Close();
  });
  Hub().MigrateToV2();
  EXPECT_TRUE(Hub().Terminated());
  EXPECT_EQ(GetText("V2 Migrated"), "<none>");
  std::string log = Log();
  EXPECT_TRUE(EndsWithStopLine()) << log;
}

}  // namespace
