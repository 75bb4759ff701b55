// Start and end of the add-in through its connection object: what is
// wrapped at the logon and in which order, the sweep of explorers that no
// longer answer, and the end when the last explorer closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mailcapture/connect.h"
#include "platform/office/add_in_connection.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "tests/mailcapture/mailsnap_fixture.h"

namespace mailcapture::testing {
namespace {

namespace office = platform::office;
namespace outlook = platform::outlook;

using Lines = std::vector<std::string>;

class LifecycleTest : public MailsnapTest {
 protected:
  void Connect() {
    office::Custom custom;
    connect_.OnConnection(app_, office::ConnectMode::kStartup,
                          std::make_shared<office::AddInInst>("Mailsnap.Connect", ""), custom);
  }
  void Disconnect() {
    office::Custom custom;
    connect_.OnDisconnection(office::RemoveMode::kHostShutdown, custom);
  }
  // The main object's lines from `first` on.
  Lines MainLinesFrom(const std::string& first) {
    Lines lines = LogLines("MailsnapMain");
    auto at = std::find(lines.begin(), lines.end(), first);
    return Lines(at, lines.end());
  }
  size_t StopLines() {
    Lines lines = LogLines("TLDebugLog");
    return std::count(lines.begin(), lines.end(), "TRACE SESSION STOP");
  }

  ::Connect connect_;
};

TEST_F(LifecycleTest, WithoutAnyWindowNothingIsCreatedAndNoLogTouched) {
  Connect();
  app_->OnMapiLogonComplete.Fire();
  Disconnect();
  EXPECT_FALSE(std::filesystem::exists(DataFolder()));
}

TEST_F(LifecycleTest, TheLogonWrapsTheMailWindowsFirstThenTheExplorers) {
  app_->CreateItem(outlook::kOlMailItem)->Display();
  auto meeting = app_->GetNamespace("MAPI")->GetDefaultFolder(9)->Items()->Add("IPM.Appointment");
  meeting->Save();
  meeting->Display();
  auto first = app_->Explorers()->Add(inbox_);
  auto second = app_->Explorers()->Add(inbox_);
  Connect();
  app_->OnMapiLogonComplete.Fire();
  EXPECT_EQ(MainLinesFrom("Entering run"),
            (Lines{"Entering run", "AddInspector called", "Explorer caption: " + first->Caption(),
                   "AddExp called for: " + first->Caption(), "RemoveDeadExplorers called", "Explorer list: 0",
                   "AddExp complete", "Explorer caption: " + second->Caption(),
                   "AddExp called for: " + second->Caption(), "RemoveDeadExplorers called", "Explorer list: 1",
                   "AddExp complete"}));
}

TEST_F(LifecycleTest, ExplorersThatNoLongerAnswerAreSweptOut) {
  auto first = app_->Explorers()->Add(inbox_);
  auto second = app_->Explorers()->Add(inbox_);
  auto third = app_->Explorers()->Add(inbox_);
  Connect();
  app_->OnMapiLogonComplete.Fire();
  app_->Faults().Inject("Explorer", "Caption", outlook::Fault::Always(440, "gone"), second.get());
  app_->Explorers()->Add(inbox_);
  Lines lines = MainLinesFrom("NewExplorer called");
  EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 5),
            (Lines{"RemoveDeadExplorers called", "Removed dead: 2", "Explorer list: 2"}));
  // The swept wrapper hears nothing more.
  app_->Faults().Clear();
  size_t explorer_lines = LogLines("MailsnapExplorer").size();
  second->SetSelection({});
  Pump();
  EXPECT_EQ(LogLines("MailsnapExplorer").size(), explorer_lines);
}

TEST_F(LifecycleTest, TheLastExplorerClosedEndsTheAddInAndTheDisconnectionAfterChangesNothing) {
  auto first = app_->Explorers()->Add(inbox_);
  auto second = app_->Explorers()->Add(inbox_);
  auto mail = Deliver({"Left open", {}, "D", "d@x.org"});
  Connect();
  app_->OnMapiLogonComplete.Fire();
  auto window = mail->Display();
  first->Close();
  EXPECT_EQ(StopLines(), 0u);
  second->Close();
  EXPECT_EQ(MainLinesFrom("last explorer gone - clean up").size(), 1u);
  EXPECT_EQ(StopLines(), 1u);

  // The mail window left open hears nothing more: no record, no log line.
  std::string log = Log();
  std::string records = RecordBytes();
  AdvanceSeconds(1);
  window->Activate();
  mail->SetSubject("changed");
  Disconnect();
  EXPECT_EQ(Log(), log);
  EXPECT_EQ(RecordBytes(), records);
}

TEST_F(LifecycleTest, ConnectedAfterTheLogonItWaitsForALogonThatNeverComes) {
  auto explorer = app_->Explorers()->Add(inbox_);
  auto mail = Deliver({"Waiting", {}, "D", "d@x.org"});
  Connect();
  explorer->SetSelection({mail});
  Pump();
  EXPECT_EQ(RecordBytes(), "");
  EXPECT_TRUE(LogLines("MailsnapExplorer").empty());
  Disconnect();
  EXPECT_EQ(StopLines(), 1u);
}

}  // namespace
}  // namespace mailcapture::testing
