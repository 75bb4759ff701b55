/*
 * Drives item windows and explorers through their public calls and checks what their events report
 * and in which order. A sink stays attached while the Subscription returned by Subscribe lives, so
 * each test keeps its subscriptions in a local or in subs_; Reset detaches one at once. Open,
 * Close and BeforeViewSwitch handlers may set the bool they get to cancel that step. Folder and
 * selection changes reach their sinks only when platform::events::Drain runs, while the
 * view-switch event fires inside the call.
 */
#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/selection.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

// Collects one string per event into log_, so a test checks a whole sequence with one comparison;
// subs_ keeps every subscription Watch makes, including those made inside handlers, alive until
// the fixture ends.
class WindowTest : public OutlookTest {
 protected:
  std::vector<std::string> log_;
  std::vector<Subscription> subs_;

  // Records every event of an item and of the windows that open on it.
  void Watch(const std::shared_ptr<Item>& item) {
    // Subscribes before any window exists, so the new inspector's Activate and Close sinks are in
    // place before it fires them; the logged count is already 1, so a window is counted by the
    // time it is announced.
    subs_.push_back(app_->Inspectors()->OnNewInspector.Subscribe([this](const std::shared_ptr<Inspector>& i) {
      log_.push_back("NewInspector " + i->CurrentItem()->Subject() + " count " +
                     std::to_string(app_->Inspectors()->Count()));
      subs_.push_back(i->OnActivate.Subscribe([this] { log_.push_back("Activate"); }));
      subs_.push_back(i->OnClose.Subscribe([this, i] {
        log_.push_back("window Close " + i->Caption() + " count " + std::to_string(app_->Inspectors()->Count()));
      }));
    }));
    subs_.push_back(item->OnOpen.Subscribe([this](bool&) { log_.push_back("Open"); }));
    subs_.push_back(item->OnClose.Subscribe([this](bool&) { log_.push_back("item Close"); }));
    subs_.push_back(item->OnWrite.Subscribe([this](bool&) { log_.push_back("Write"); }));
  }
};

TEST_F(WindowTest, AnItemWindowOpensAndClosesInOrder) {
  auto item = Appointment("review", FromParts(2009, 1, 5, 9, 0, 0), 30);
  Watch(item);
  // Display fires NewInspector, then the item's Open, then Activate; the second Display below
  // fires Activate again and nothing else.
  auto window = item->Display();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(app_->ActiveInspector(), window);
  EXPECT_EQ(item->Display(), window);  // the same window, brought to the front
  // With kOlSave the item's Close comes first, then its Write, then the window's Close, which
  // still sees itself counted (count 1); only afterwards does the count drop to 0 and the window's
  // properties throw.
  item->Close(kOlSave);
  EXPECT_EQ(log_, (std::vector<std::string>{"NewInspector review count 1", "Open", "Activate", "Activate",
                                            "item Close", "Write", "window Close review - Appointment count 1"}));
  EXPECT_EQ(app_->Inspectors()->Count(), 0);
  EXPECT_THROW(window->Caption(), Error);
  EXPECT_EQ(app_->ActiveInspector(), nullptr);
}

TEST_F(WindowTest, ACancelledOpenLeavesNoWindow) {
  auto item = Appointment("private", FromParts(2009, 1, 5, 9, 0, 0), 30);
  Watch(item);
  // Subscribed after Watch's Open sink, so that one still logs Open before the veto runs; the
  // window was already announced with count 1 but is taken away again, no Activate follows, and
  // Display returns nullptr.
  auto veto = item->OnOpen.Subscribe([](bool& cancel) { cancel = true; });
  EXPECT_EQ(item->Display(), nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"NewInspector private count 1", "Open"}));
  EXPECT_EQ(app_->Inspectors()->Count(), 0);
}

TEST_F(WindowTest, ACancelledCloseKeepsTheWindow) {
  auto item = Appointment("busy", FromParts(2009, 1, 5, 9, 0, 0), 30);
  auto window = item->Display();
  // While the veto is subscribed, the item's Close cancels the window's Close too; Reset detaches
  // it, so the second Close goes through.
  auto veto = item->OnClose.Subscribe([](bool& cancel) { cancel = true; });
  window->Close(kOlDiscard);
  EXPECT_EQ(app_->Inspectors()->Count(), 1);
  veto.Reset();
  window->Close(kOlDiscard);
  EXPECT_EQ(app_->Inspectors()->Count(), 0);
}

TEST_F(WindowTest, HandlersMaySaveAndCloseTheItemFromItsOwnEvents) {
  auto item = Appointment("reentrant", FromParts(2009, 1, 5, 9, 0, 0), 30);
  // Saving inside Open and closing inside Activate must not break the Display that fires them:
  // Display still returns a window, yet by its return that window is gone.
  auto on_open = item->OnOpen.Subscribe([&](bool&) { item->Save(); });
  auto on_activate = app_->Inspectors()->OnNewInspector.Subscribe(
      [&](const std::shared_ptr<Inspector>& i) { subs_.push_back(i->OnActivate.Subscribe([&] { item->Close(kOlDiscard); })); });
  EXPECT_NE(item->Display(), nullptr);
  EXPECT_EQ(app_->Inspectors()->Count(), 0);
  EXPECT_NO_THROW(item->Close(kOlDiscard));  // a second close on a windowless item
}

TEST_F(WindowTest, TheLastExplorerClosingIsNoLongerCountedButStillAnswers) {
  auto explorers = app_->Explorers();
  std::vector<std::string> opened;
  auto on_new = explorers->OnNewExplorer.Subscribe([&](const std::shared_ptr<Explorer>& e) {
    opened.push_back(e->Caption());
  });
  auto first = explorers->Add(calendar_);
  auto second = explorers->Add(ns_->GetDefaultFolder(6));
  EXPECT_EQ(opened, (std::vector<std::string>{"Calendar", "Inbox"}));
  EXPECT_EQ(app_->ActiveExplorer(), second);
  first->Activate();
  EXPECT_EQ(app_->ActiveExplorer(), first);

  std::vector<std::string> during;
  // Unlike an inspector, a closing explorer is already left out of the count when its Close sinks
  // run, yet still answers Caption there: Inbox sees 1, Calendar 0.
  auto on_close = second->OnClose.Subscribe([&] {
    during.push_back(second->Caption() + " " + std::to_string(explorers->Count()));
  });
  second->Close();
  auto on_close_first = first->OnClose.Subscribe([&] {
    during.push_back(first->Caption() + " " + std::to_string(explorers->Count()));
  });
  first->Close();
  EXPECT_EQ(during, (std::vector<std::string>{"Inbox 1", "Calendar 0"}));
  EXPECT_THROW(first->Caption(), Error);
  EXPECT_EQ(app_->ActiveExplorer(), nullptr);
}

TEST_F(WindowTest, SinksRunInOrderAndMayUnsubscribeOrReleaseTheSource) {
  auto explorer = app_->Explorers()->Add(calendar_);
  std::vector<int> calls;
  Subscription second;
  // Sinks run in subscription order, and 3 still runs after sink 1 has closed and released the
  // explorer.
  auto first = explorer->OnActivate.Subscribe([&] {
    calls.push_back(1);
    second.Reset();  // drops a later sink of the same firing
    // Closes and releases the source inside its own event: the last
    // reference is the one the firing holds.
    explorer->Close();
    explorer.reset();
  });
  second = explorer->OnActivate.Subscribe([&] { calls.push_back(2); });
  auto third = explorer->OnActivate.Subscribe([&] { calls.push_back(3); });
  explorer->Activate();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(app_->Explorers()->Count(), 0);
}

TEST_F(WindowTest, FolderSwitchAndSelectionChangeAreQueuedViewSwitchIsNot) {
  auto explorer = app_->Explorers()->Add(calendar_);
  std::vector<std::string> seen;
  // Caption and Selection are read when the queued events are delivered, not when they were
  // raised.
  auto a = explorer->OnFolderSwitch.Subscribe([&] { seen.push_back("FolderSwitch " + explorer->Caption()); });
  auto b = explorer->OnSelectionChange.Subscribe([&] {
    seen.push_back("SelectionChange " + std::to_string(explorer->Selection()->Count()));
  });
  auto c = explorer->OnBeforeViewSwitch.Subscribe([&](const std::string& view, bool&) { seen.push_back("Before " + view); });
  explorer->SetCurrentFolder(ns_->GetDefaultFolder(6));
  explorer->SetSelection({Appointment("picked", FromParts(2009, 1, 5, 9, 0, 0), 30)});
  // The lower-case name is stored as Messages, and BeforeViewSwitch fires inside this call, ahead
  // of both queued events.
  explorer->SetCurrentView("messages");
  EXPECT_EQ(seen, (std::vector<std::string>{"Before Messages"}));
  EXPECT_EQ(explorer->CurrentView(), "Messages");
  // The refused switch raises before any BeforeViewSwitch, since seen gains nothing for it.
  EXPECT_THROW(explorer->SetCurrentView("Day/Week/Month"), Error);  // the Inbox has no such view
  platform::events::Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"Before Messages", "FolderSwitch Inbox", "SelectionChange 1"}));
}

TEST_F(WindowTest, EachFolderKeepsItsOwnSelection) {
  auto inbox = ns_->GetDefaultFolder(6);
  auto explorer = app_->Explorers()->Add(inbox);
  auto picked = Appointment("picked", FromParts(2009, 1, 5, 9, 0, 0), 30);
  explorer->SetSelection({picked});
  explorer->SetCurrentFolder(calendar_);  // a first visit: nothing selected
  EXPECT_EQ(explorer->Selection()->Count(), 0);
  // Coming back restores the selection this folder had when it was left.
  explorer->SetCurrentFolder(inbox);
  ASSERT_EQ(explorer->Selection()->Count(), 1);
  EXPECT_EQ(explorer->Selection()->Item(1), picked);
}

TEST_F(WindowTest, ACancelledViewSwitchKeepsTheView) {
  auto explorer = app_->Explorers()->Add(calendar_);
  // A cancelling sink leaves the calendar on its Day/Week/Month view.
  auto veto = explorer->OnBeforeViewSwitch.Subscribe([](const std::string&, bool& cancel) { cancel = true; });
  explorer->SetCurrentView("By Category");
  EXPECT_EQ(explorer->CurrentView(), "Day/Week/Month");
}

TEST_F(WindowTest, IsFolderSelectedNeedsVersionElevenAndSeesFoldersBeside) {
  auto explorer = app_->Explorers()->Add(calendar_);
  auto inbox = ns_->GetDefaultFolder(6);
  // Only the current folder counts as selected until other folders are shown beside it.
  EXPECT_TRUE(explorer->IsFolderSelected(calendar_));
  EXPECT_FALSE(explorer->IsFolderSelected(inbox));
  explorer->SetFoldersShownBeside({inbox});
  EXPECT_TRUE(explorer->IsFolderSelected(inbox));
  // With this 10.x version string IsFolderSelected throws; a four-part string set by SetVersion is
  // read back unchanged.
  app_->SetVersion("10.0.6626");
  EXPECT_THROW(explorer->IsFolderSelected(calendar_), Error);
  app_->SetVersion("9.0.0.2711");
  EXPECT_EQ(app_->Version(), "9.0.0.2711");
}

TEST_F(WindowTest, CommandBarsAreNotReadyForTheFirstReads) {
  auto explorer = app_->Explorers()->Add(calendar_);
  // The next two CommandBars reads throw; the third succeeds.
  explorer->SetCommandBarsNotReady(2);
  EXPECT_THROW(explorer->CommandBars(), Error);
  EXPECT_THROW(explorer->CommandBars(), Error);
  EXPECT_NO_THROW(explorer->CommandBars());
  EXPECT_TRUE(explorer->IsPaneVisible(kOlPreview));
  explorer->SetPaneVisible(kOlPreview, false);
  EXPECT_FALSE(explorer->IsPaneVisible(kOlPreview));
}

TEST_F(WindowTest, AnItemDeletedUnderItsWindowRaisesThroughTheWindow) {
  auto item = Appointment("doomed", FromParts(2009, 1, 5, 9, 0, 0), 30);
  auto window = item->Display();
  item->Delete();
  // The window still returns the same item object, though reading that item's properties now
  // throws.
  EXPECT_EQ(window->CurrentItem(), item);
  EXPECT_THROW(window->CurrentItem()->Subject(), Error);
  EXPECT_EQ(AsAppointmentItem(window->CurrentItem()), item);  // type tests still answer
}

}  // namespace
}  // namespace platform::outlook::testing
