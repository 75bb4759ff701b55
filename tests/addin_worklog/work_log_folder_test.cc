// Finding the work-log folder, its views and form, and the navigation.
#include <gtest/gtest.h>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "platform/events/event_queue.h"
#include "platform/outlook/session.h"
#include "platform/ui/message_box.h"
#include "platform/xml/dom_document.h"
#include "tests/addin_worklog/work_log_fixture.h"

namespace {

using WorkLogFolderTest = WorkLogTest;
using platform::outlook::Variant;

// Reads a value under the product key of the current user and gives it as text.
std::string Value(const char* name) { return RegistryDataText(RegistryRead(HKEY_CURRENT_USER, kProductKey, name, 63)); }

// Gives the displaytimeunits text of the calendar view's XML, the time scale the work log writes
// into that view.
std::string TimeScale(platform::outlook::MAPIFolder& folder) {
  platform::xml::DOMDocument document;
  document.loadXML(folder.Views()->Item("Tallyvane Calendar")->XML());
  return document.selectSingleNode("view/displaytimeunits")->text();
}

TEST_F(WorkLogFolderTest, FirstStartCreatesTheLogItsViewsAndForm) {
  auto folder = Folder();
  ASSERT_NE(folder, nullptr);
  // The log sits directly under default folder 9, and the registry holds its path, entry id and
  // name for later starts to find it by.
  EXPECT_EQ(folder->Parent()->EntryID(), app->GetNamespace("MAPI")->GetDefaultFolder(9)->EntryID());
  EXPECT_EQ(folder->Name(), "Tallyvane");
  EXPECT_EQ(Value("Outlook Folder"), folder->FolderPath());
  EXPECT_EQ(Value("Outlook Folder Unique ID"), folder->EntryID());
  EXPECT_EQ(Value("Outlook Folder Display Name"), "Tallyvane");
  EXPECT_EQ(folder->Views()->Item("Tallyvane List")->ViewType(), platform::outlook::kOlTableView);
  EXPECT_NE(folder->Views()->Item("Tallyvane List")->XML().find("ReminderPlaySound"), std::string::npos);
  EXPECT_EQ(TimeScale(*folder), "5");
  EXPECT_FALSE(hub->mDefaultCalendarView.empty());
  // An item made with the log's own message class keeps that class.
  EXPECT_EQ(folder->Items()->Add("IPM.Appointment.TLActivity1")->MessageClass(), "IPM.Appointment.TLActivity1");
  EXPECT_TRUE(platform::ui::MessageBoxes().empty());
}

TEST_F(WorkLogFolderTest, FoundAgainAfterARenameOrMoveWhileClosed) {
  std::string id = Folder()->EntryID();
  // The folder is changed in a separate session while the add-in is stopped; the inner scope
  // closes that session before Start runs.
  Stop();
  {
    auto session = platform::outlook::Application::Open("Test");
    auto calendar = session->GetNamespace("MAPI")->GetDefaultFolder(9);
    auto log = calendar->Folders()->Item(std::string("Tallyvane"));
    log->SetName("Hours");
    auto other = calendar->Folders()->Add("Tallyvane", 9);  // a decoy with the old name...
    auto deeper = session->GetNamespace("MAPI")->GetDefaultFolder(6)->Folders()->Add("Archive", 9);
    log->MoveTo(deeper);  // ...and the log itself moved out of the Calendar
    other->SetName("Other");
  }
  Start();
  // The same entry id after the rename, the move and a decoy under the old name shows that the log
  // is found by more than its stored name and path.
  EXPECT_EQ(Folder()->EntryID(), id);
  EXPECT_EQ(Value("Outlook Folder Display Name"), "Hours");
  EXPECT_EQ(Value("Outlook Folder"), Folder()->FolderPath());
  EXPECT_TRUE(hub->Logged("iterate through namespace"));
}

TEST_F(WorkLogFolderTest, ANameOrPlaceChangedWhileRunningIsRecorded) {
  auto folder = Folder();
  // Both changes happen while the add-in runs: there is no restart, and Folder still gives the
  // same object.
  folder->SetName("Renamed");
  folder->MoveTo(app->GetNamespace("MAPI")->GetDefaultFolder(6));
  EXPECT_EQ(Folder(), folder);
  EXPECT_EQ(Value("Outlook Folder Display Name"), "Renamed");
  EXPECT_EQ(Value("Outlook Folder"), folder->FolderPath());
  EXPECT_TRUE(hub->Logged("Name change: Tallyvane to Renamed"));
}

TEST_F(WorkLogFolderTest, RegistryPathsAreReadAsTheyWereWritten) {
  std::string id = Folder()->EntryID();
  std::string path = Folder()->FolderPath();
  Stop();
  {
    auto session = platform::outlook::Application::Open("Test");
    session->GetNamespace("MAPI")->GetDefaultFolder(9)->Folders()->Item(std::string("Tallyvane"))->SetName("Log");
  }
  // A path written with "/" leads to the folder like one with "\".
  std::string slashed = path.substr(0, path.rfind('\\')) + "/Log";
  // For a stored path ending in \Tallyvane, the slashed path ends in /Log to match the rename, and
  // every backslash in it becomes a slash.
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "Outlook Folder", slashed);
  Start();
  EXPECT_EQ(Folder()->EntryID(), id);
  // Without an id the stored path is not used: a new log is made under
  // the Calendar, not at the path.
  std::string inbox = app->GetNamespace("MAPI")->GetDefaultFolder(6)->FolderPath();
  Stop();
  // With the id and name blanked and the path set to the Inbox, the start makes a new Tallyvane
  // folder and stores its path in place of the Inbox's.
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "Outlook Folder Unique ID", "");
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "Outlook Folder Display Name", "");
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "Outlook Folder", inbox);
  Start();
  EXPECT_NE(Folder()->EntryID(), id);
  EXPECT_EQ(Folder()->Name(), "Tallyvane");
  EXPECT_EQ(Value("Outlook Folder"), Folder()->FolderPath());
}

TEST_F(WorkLogFolderTest, APlainAppointmentSavedIntoTheLogBecomesAnActivity) {
  auto plain = platform::outlook::AsAppointmentItem(Folder()->Items()->Add("IPM.Appointment"));
  plain->SetSubject("[Acme] Planning");
  plain->SetStart(At(today(), 10, 0));
  plain->SetDuration(30);
  plain->UserProperties()->Add("Project", 1)->SetValue(std::string("Acme"));
  plain->Save();
  // Saving queues an event; Drain delivers it, and only then does the conversion of the plain item
  // run.
  platform::events::Drain();
  auto items = LogItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->MessageClass(), "IPM.Appointment.TLActivity1");
  EXPECT_EQ(Rows()[0], (Row{"[Acme] Planning", "10:00", "10:30", "Acme"}));
  EXPECT_NE(items[0]->window(), nullptr);  // open for editing
}

TEST_F(WorkLogFolderTest, APlainAppointmentStaysWhenNoCopyCanBeSaved) {
  auto plain = platform::outlook::AsAppointmentItem(Folder()->Items()->Add("IPM.Appointment"));
  plain->SetSubject("Planning");
  plain->Save();
  // The fault is injected after the plain item's own save, so only the saves during Drain fail; it
  // is cleared before the items are read.
  app->Faults().Inject("AppointmentItem", "Save", platform::outlook::Fault::Always(440, "disk full"));
  platform::events::Drain();
  app->Faults().Clear();
  auto items = LogItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->MessageClass(), "IPM.Appointment");
}

TEST_F(WorkLogFolderTest, ANewVersionRefreshesTheListViewOnlyFromAGoodFile) {
  auto view = Folder()->Views()->Item("Tallyvane List");
  view->SetXML("<view><old/></view>");
  view->Save();
  // An empty file, an unclosed element and a DOCTYPE each keep the saved view; the file is read at
  // start, hence the Restart for each one.
  for (const char* content : {"", "<view><unclosed>", "<!DOCTYPE x><view/>"}) {
    SCOPED_TRACE(content);
    WriteFile(InstallFile("WorkLogCategoryView.xml"), content);
    Restart();
    EXPECT_EQ(Folder()->Views()->Item("Tallyvane List")->XML(), "<view><old/></view>");
    EXPECT_TRUE(hub->Logged("list view not refreshed"));
  }
  WriteFile(InstallFile("WorkLogCategoryView.xml"), "<view><new/></view>");
  Restart();
  EXPECT_EQ(Folder()->Views()->Item("Tallyvane List")->XML(), "<view><new/></view>");
}

TEST_F(WorkLogFolderTest, TheCalendarTimeScaleFollowsTheGranuleSize) {
  // The view follows mCalDisplaySize, not mGranuleSize: with a granule size of 10 and a display
  // size of "5", it shows 5.
  hub->mGranuleSize = 6;
  hub->mCalDisplaySize = "6";
  work_log->UpdateCalView();
  EXPECT_EQ(TimeScale(*Folder()), "6");
  hub->mGranuleSize = 10;
  hub->mCalDisplaySize = "5";
  work_log->UpdateCalView();
  EXPECT_EQ(TimeScale(*Folder()), "5");
}

TEST_F(WorkLogFolderTest, AViewChosenBesideTheCalendarAppliesAtTheNextEntry) {
  auto explorer = app->Explorers()->Add(app->GetNamespace("MAPI")->GetDefaultFolder(6));
  work_log->GoToLog();
  EXPECT_EQ(explorer->CurrentFolder()->EntryID(), Folder()->EntryID());
  EXPECT_EQ(explorer->CurrentView(), "Tallyvane Calendar");
  // With a folder shown beside the log, SetTableView keeps the calendar view and counts no
  // migration; with none beside, the switch applies the list view and counts one.
  explorer->SetFoldersShownBeside({app->GetNamespace("MAPI")->GetDefaultFolder(9)});
  work_log->SetTableView();
  EXPECT_EQ(explorer->CurrentView(), "Tallyvane Calendar");
  EXPECT_EQ(hub->migrations, 0);
  explorer->SetFoldersShownBeside({});
  work_log->SwitchingToTasklog();
  EXPECT_EQ(explorer->CurrentView(), "Tallyvane List");
  EXPECT_EQ(hub->migrations, 1);
  // A deleted view is made again when a view is chosen.
  Folder()->Views()->Item("Tallyvane Calendar")->Delete();
  work_log->SetCalendarView();
  EXPECT_EQ(explorer->CurrentView(), "Tallyvane Calendar");
}

TEST_F(WorkLogFolderTest, ATemplateOfAnotherClassIsReported) {
  // A form file whose message class differs from the log's gives exactly one message box at the
  // next start.
  WriteFile(InstallFile("WorkLogForm.oft"), "<form messageClass=\"IPM.Appointment.Other\" displayName=\"X\"/>");
  Restart();
  ASSERT_EQ(platform::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::ui::MessageBoxes()[0].prompt, "Form not in sync. cannot run");
}

}  // namespace
