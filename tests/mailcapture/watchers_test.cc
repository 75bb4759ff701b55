// The explorer and item-window watchers: which window events record which
// mail, and what they leave alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "tests/mailcapture/mailsnap_fixture.h"

namespace mailcapture::testing {
namespace {

namespace outlook = platform::outlook;

class WatcherTest : public MailsnapTest {
 protected:
  WatcherTest() {
    explorer_ = app_->Explorers()->Add(inbox_);
    budget_ = Deliver({"Budget review", {{"Ann", "ann@example.com", 1}, {"Bo", "bo@example.com", 2}}, "Dee",
                       "dee@example.com"});
    lunch_ = Deliver({"Team lunch", {}, "Cy", "cy@example.com"});
    Start();
  }

  std::string BudgetLine(const std::string& folder, int start_time = 32400) {
    return ExpectedLine(folder, "Ann (ann@example.com)", "Bo (bo@example.com)", "dee@example.com",
                        "Budget review", budget_->EntryID(), start_time);
  }

  std::shared_ptr<outlook::Explorer> explorer_;
  std::shared_ptr<outlook::MailItem> budget_;
  std::shared_ptr<outlook::MailItem> lunch_;
};

TEST_F(WatcherTest, OneMailSelectedWithTheReadingPaneShownIsRecorded) {
  auto calendar = app_->GetNamespace("MAPI")->GetDefaultFolder(9);
  auto meeting = calendar->Items()->Add("IPM.Appointment");
  meeting->SetSubject("Meeting");
  meeting->Save();
  struct Case {
    const char* what;
    bool pane;
    std::vector<std::shared_ptr<outlook::Item>> selection;
    bool recorded;
  } cases[] = {
      {"the pane hidden", false, {budget_}, false},
      {"nothing selected", true, {}, false},
      {"two selected", true, {budget_, lunch_}, false},
      {"an appointment", true, {meeting}, false},
      {"one mail", true, {budget_}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdvanceSeconds(1);
    size_t before = RecordLines().size();
    explorer_->SetPaneVisible(outlook::kOlPreview, c.pane);
    explorer_->SetSelection(c.selection);
    Pump();
    EXPECT_EQ(RecordLines().size(), before + (c.recorded ? 1 : 0));
  }
  EXPECT_EQ(RecordLines().back(), BudgetLine("Inbox", 32405));
}

TEST_F(WatcherTest, AFolderSwitchRecordsTheMailSelectedThere) {
  auto archive = inbox_->Folders()->Add("Archive");
  explorer_->SetSelection({budget_});
  Pump();
  AdvanceSeconds(1);
  explorer_->SetCurrentFolder(archive);  // nothing selected there yet
  Pump();
  AdvanceSeconds(1);
  explorer_->SetCurrentFolder(inbox_);  // back where the mail is selected
  Pump();
  EXPECT_EQ(RecordLines(), (std::vector<std::string>{BudgetLine("Inbox"), BudgetLine("Inbox", 32402)}));
}

TEST_F(WatcherTest, SelectionAndFolderSwitchInOneSecondGiveOneLine) {
  explorer_->SetSelection({budget_});
  explorer_->SetCurrentFolder(inbox_);
  Pump();
  EXPECT_EQ(RecordLines(), std::vector<std::string>{BudgetLine("Inbox")});
}

TEST_F(WatcherTest, AnUnreadableSelectionIsLoggedAndRecordsNothing) {
  app_->Faults().Inject("Explorer", "Selection", outlook::Fault::Always(440, "no selection"));
  explorer_->SetSelection({budget_});
  Pump();
  auto lines = LogLines("MailsnapExplorer");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("RefreshSelection error "); }),
            4);  // the count, the item's type, the recording step and its second try
  EXPECT_EQ(RecordBytes(), "");
}

TEST_F(WatcherTest, AnOpenedMailIsRecordedWithItsFolderWhenItsWindowIsActivated) {
  budget_->Display();
  EXPECT_EQ(main_->mInspectorList.size(), 1u);
  EXPECT_EQ(RecordLines(), std::vector<std::string>{BudgetLine("Inbox")});
}

TEST_F(WatcherTest, AMailBeingWrittenIsRecordedWithoutAFolder) {
  auto reply = budget_->Reply();
  reply->Display();
  auto window = reply->window();
  EXPECT_EQ(RecordLines(), std::vector<std::string>{ExpectedLine("", "Dee (dee@example.com)", "", "", "RE: Budget review", "")});

  // Typing: each change is recorded unless it repeats the last line within
  // its second; the body is no part of the line.
  AdvanceSeconds(1);
  for (const char* body : {"a", "ab", "abc"}) reply->SetBody(body);
  EXPECT_EQ(RecordLines().size(), 2u);
  reply->SetSubject("RE: Budget review, v2");
  EXPECT_EQ(RecordLines().size(), 3u);

  // A Cc line that has become empty keeps the last one.
  reply->SetRecipientsOfType(2, {{"Cy", "cy@example.com"}});
  AdvanceSeconds(1);
  reply->SetRecipientsOfType(2, {});
  EXPECT_EQ(RecordLines().back(), ExpectedLine("", "Dee (dee@example.com)", "Cy (cy@example.com)", "",
                                               "RE: Budget review, v2", "", 32402));

  // The user's save is recorded and goes ahead.
  AdvanceSeconds(1);
  EXPECT_TRUE(window->SaveAsUser());
  EXPECT_FALSE(reply->EntryID().empty());
  EXPECT_EQ(RecordLines().size(), 6u);

  // Sending closes the window and drops its wrapper.
  reply->SendAsUser();
  EXPECT_TRUE(main_->mInspectorList.empty());
  auto lines = LogLines("MailsnapMain");
  EXPECT_EQ(lines.back(), "Removed");
}

TEST_F(WatcherTest, AWindowOnAnotherKindOfItemIsNotWrapped) {
  auto calendar = app_->GetNamespace("MAPI")->GetDefaultFolder(9);
  auto meeting = calendar->Items()->Add("IPM.Appointment");
  meeting->Save();
  meeting->Display();
  EXPECT_TRUE(main_->mInspectorList.empty());
  app_->CreateItem(outlook::kOlMailItem)->Display();
  EXPECT_EQ(main_->mInspectorList.size(), 1u);
}

TEST_F(WatcherTest, AClosedWindowHearsNothingMore) {
  budget_->Display();
  budget_->window()->Close(outlook::kOlDiscard);
  EXPECT_TRUE(main_->mInspectorList.empty());
  AdvanceSeconds(1);
  budget_->SetSubject("changed after the close");
  EXPECT_EQ(RecordLines().size(), 1u);
}

}  // namespace
}  // namespace mailcapture::testing
