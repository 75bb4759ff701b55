// The items of a Restrict result are loaded together, a part of the result
// at a time, when the first of them is asked for. Each must come with every
// part it has; our own write between the load and the asking must show, as
// must another program's before the load.
#include <sqlite3.h>

#include <functional>
#include <map>

#include "platform/outlook/error.h"
#include "platform/outlook/user_properties.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

class ItemBatchTest : public OutlookTest {
 protected:
  std::string StorePath() const { return root_ + "/profiles/Test/store.sqlite"; }
};

struct Parts {
  std::vector<UserPropertyRecord> properties;
  std::vector<RecipientRecord> recipients;
  std::vector<AttachmentRecord> attachments;
  bool operator==(const Parts&) const = default;
};

Parts PartsOf(const Item& item) {
  return {item.record().user_properties, item.record().recipients, item.record().attachments};
}

// More items than one part of a result holds, every fifth with no parts at
// all, the others with typed properties, recipients and attachments.
TEST_F(ItemBatchTest, EveryItemComesWithItsOwnParts) {
  std::map<std::string, Parts> saved;
  for (int i = 0; i < 600; ++i) {
    auto item = Appointment("item " + std::to_string(i), FromParts(2009, 1, 5, 9, 0, 0), i);
    if (i % 5 != 0) {
      auto properties = item->UserProperties();
      properties->Add("Project", kOlText)->SetValue(std::string("Project ") + std::to_string(i % 7));
      properties->Add("Billed", kOlYesNo)->SetValue(i % 2 == 0);
      properties->Add("Due", kOlDateTime)->SetValue(39818.5 + i);
      if (i % 3 == 0) properties->Add("Empty", kOlText);
      item->mutable_record().recipients = {{1, "Ann " + std::to_string(i), "ann@example.com"}, {2, "Bo", "bo@x"}};
      if (i % 4 == 1) {
        item->mutable_record().attachments = {{"a" + std::to_string(i) + ".csv", {uint8_t(i % 256), 0, 1}},
                                              {"empty.bin", {}}};
      }
      item->Save();
    }
    saved[item->Subject()] = PartsOf(*item);
  }
  Reopen();
  auto result = calendar_->Items()->Restrict("[IsRecurring] = False");
  ASSERT_EQ(result->Count(), 600);
  for (int i = result->Count(); i >= 1; --i) {
    auto item = result->Item(i);
    SCOPED_TRACE(item->Subject());
    EXPECT_EQ(PartsOf(*item), saved.at(item->Subject()));
    EXPECT_EQ(item->Subject(), "item " + std::to_string(i - 1));
  }
}

// A result's items may lie among others of the folder, close together or
// far apart: each comes with its own parts, none with a neighbour's, and a
// neighbour's attachments are never taken for one of the result's.
TEST_F(ItemBatchTest, ItemsAmongOthersComeWithTheirOwnPartsOnly) {
  for (int every : {1, 2, 3, 40}) {
    SCOPED_TRACE("every " + std::to_string(every) + " item asked for");
    Reopen();
    std::map<std::string, Parts> saved;
    for (int i = 0; i < 120; ++i) {
      auto item = Appointment("item " + std::to_string(i), FromParts(2009, 1, 5, 9, 0, 0), i);
      const bool asked = i % every == 0;
      item->SetReminderPlaySound(asked);
      item->UserProperties()->Add(asked ? "Asked" : "Other", kOlText)->SetValue(std::to_string(i));
      item->mutable_record().recipients = {{1, "Ann " + std::to_string(i), "ann@example.com"}};
      item->mutable_record().attachments = {{"a" + std::to_string(i) + ".bin", {uint8_t(i), 7}}};
      item->Save();
      if (asked) saved[item->Subject()] = PartsOf(*item);
    }
    Reopen();
    auto result = calendar_->Items()->Restrict("[ReminderPlaySound] = True");
    ASSERT_EQ(result->Count(), static_cast<int>(saved.size()));
    for (int i = 1; i <= result->Count(); ++i) {
      auto item = result->Item(i);
      SCOPED_TRACE(item->Subject());
      EXPECT_EQ(PartsOf(*item), saved.at(item->Subject()));
    }
    for (int i = calendar_->Items()->Count(); i >= 1; --i) calendar_->Items()->Item(i)->Delete();
  }
}

TEST_F(ItemBatchTest, OurWritesShowAndThoseOfOthersBeforeTheLoad) {
  const struct {
    const char* what;
    std::function<void()> write;  // to the second item, "b"
    const char* second;           // its subject then; null when gone
    bool after_load;              // else between Restrict and the first item
  } cases[] = {
      {"saved here",
       [this] {
         auto b = calendar_->Items()->Item(2);
         b->SetSubject("b renamed here");
         b->Save();
       },
       "b renamed here", true},
      {"written by another program",
       [this] {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "UPDATE items SET subject = 'b renamed there' WHERE subject = 'b'", nullptr,
                                nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       },
       "b renamed there", false},
      {"deleted here", [this] { calendar_->Items()->Item(2)->Delete(); }, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    for (const auto& item : {"a", "b", "c"}) Appointment(item, FromParts(2009, 1, 5, 9, 0, 0), 30);
    Reopen();  // nobody holds the items: they come from the store
    auto result = calendar_->Items()->Restrict("[IsRecurring] = False");
    if (c.after_load) {
      EXPECT_EQ(result->Item(1)->Subject(), "a");
    }
    c.write();
    if (c.second) {
      EXPECT_EQ(result->Item(2)->Subject(), c.second);
    } else {
      EXPECT_THROW(result->Item(2), Error);
    }
    EXPECT_EQ(result->Item(3)->Subject(), "c");
    for (int i = calendar_->Items()->Count(); i >= 1; --i) calendar_->Items()->Item(i)->Delete();
  }
}

}  // namespace
}  // namespace platform::outlook::testing
