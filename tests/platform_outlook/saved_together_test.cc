// Saves made together: kept whole with their records, or undone whole, the
// live objects then as the store holds them.
#include <gtest/gtest.h>

#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/saved_together.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

class SavedTogetherTest : public OutlookTest {
 protected:
  SavedTogetherTest() {
    kept_ = Appointment("kept", FromParts(2024, 3, 11, 9, 0, 0), 30);
    items_ = calendar_->Items();
    subscription_ = items_->OnItemAdd.Subscribe([this](const std::shared_ptr<Item>& item) { added_.push_back(item->Subject()); });
    platform::events::Clear();
  }
  // Within saves made together: `kept` moved to 10:00, a new one stored.
  void ChangeAndAdd(SavedTogether& together) {
    kept_->SetStart(FromParts(2024, 3, 11, 10, 0, 0));
    kept_->Save();
    made_ = Appointment("made", FromParts(2024, 3, 11, 11, 0, 0), 15);
    together.Record("mark", "11:15");
    // A store of its own inside: kept with the others, or undone with them.
    made_->SetBody("noted");
    made_->Save();
  }
  std::vector<std::string> Subjects() {
    std::vector<std::string> subjects;
    auto items = calendar_->Items();
    for (int i = 1; i <= items->Count(); ++i) subjects.push_back(items->Item(i)->Subject());
    return subjects;
  }

  std::shared_ptr<AppointmentItem> kept_, made_;
  std::shared_ptr<Items> items_;
  Subscription subscription_;
  std::vector<std::string> added_;
};

TEST_F(SavedTogetherTest, CommittedTheyAreKeptWithTheirRecordAndAnnounced) {
  EXPECT_EQ(ReadRecord(*calendar_, "mark"), std::nullopt);
  {
    SavedTogether together(*calendar_);
    ChangeAndAdd(together);
    // Nothing is announced before the commit.
    platform::events::Drain();
    EXPECT_TRUE(added_.empty());
    together.Commit();
  }
  platform::events::Drain();
  EXPECT_EQ(added_, std::vector<std::string>{"made"});
  Reopen();
  EXPECT_EQ(ReadRecord(*calendar_, "mark"), "11:15");
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"kept", "made"}));
  EXPECT_EQ(calendar_->Items()->Item(1)->Body(), "");
}

TEST_F(SavedTogetherTest, DroppedTheyAreUndoneAndTheObjectsReadTheStoreAgain) {
  {
    SavedTogether together(*calendar_);
    ChangeAndAdd(together);
  }
  platform::events::Drain();
  EXPECT_TRUE(added_.empty());
  EXPECT_EQ(ReadRecord(*calendar_, "mark"), std::nullopt);
  EXPECT_EQ(kept_->Start(), FromParts(2024, 3, 11, 9, 0, 0));
  EXPECT_THROW(made_->Subject(), Error);
  EXPECT_EQ(items_->Count(), 1);
  EXPECT_EQ(Subjects(), std::vector<std::string>{"kept"});
  // Later saves are each on their own again.
  Appointment("later", FromParts(2024, 3, 11, 12, 0, 0), 15);
  Reopen();
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"kept", "later"}));
  EXPECT_EQ(AsAppointmentItem(calendar_->Items()->Item(1))->Start(), FromParts(2024, 3, 11, 9, 0, 0));
}

// The session keeps its folders' records between calls, but not what a
// group wrote before it was dropped.
TEST_F(SavedTogetherTest, AFolderRenamedInADroppedGroupHasItsNameAgain) {
  auto log = calendar_->Folders()->Add("Log");
  EXPECT_EQ(log->Name(), "Log");
  {
    SavedTogether together(*calendar_);
    log->SetName("Diary");
    EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Calendar\\Diary");
  }
  EXPECT_EQ(log->FolderPath(), "\\\\Personal Folders\\Calendar\\Log");
}

TEST_F(SavedTogetherTest, OneSessionMakesOneGroupAtATime) {
  SavedTogether together(*calendar_);
  EXPECT_THROW({ SavedTogether second(*calendar_); }, Error);
  together.Commit();
  EXPECT_THROW(together.Record("mark", "late"), Error);
  EXPECT_THROW(together.Commit(), Error);
}

}  // namespace
}  // namespace platform::outlook::testing
