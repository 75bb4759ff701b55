// Restrict and Find bound Start from the folder's longest item wherever a
// filter bounds End from below, so that the store seeks on Start. The
// results must be exactly those of the plain filter, in the same order: here
// both run over random stores and filters.
#include <sqlite3.h>

#include <functional>
#include <random>

#include "platform/locale/date_format.h"
#include "platform/outlook/filter.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/store_schema.h"
#include "tests/platform_outlook/outlook_fixture.h"

namespace platform::outlook::testing {
namespace {

using platform::locale::FromMinutes;
using platform::locale::ToMinutes;

class RestrictPlanTest : public OutlookTest {
 protected:
  RestrictPlanTest() : base_(ToMinutes(FromParts(2009, 1, 5, 0, 0, 0))) {}

  // Items over three days: mostly short, some ending before they start,
  // some lasting days, some recurring or ticked.
  void Fill(const std::shared_ptr<MAPIFolder>& folder, int count) {
    std::uniform_int_distribution<int> kind(0, 9), start(0, 3 * 1440), shortish(0, 120), backwards(-90, -1),
        days(1440, 10 * 1440), flag(0, 4);
    for (int i = 0; i < count; ++i) {
      auto item = AsAppointmentItem(folder->Items()->Add());
      item->SetSubject(folder->Name() + " " + std::to_string(i));
      item->SetStart(FromMinutes(base_ + start(random_)));
      const int k = kind(random_);
      item->SetDuration(k == 0 ? backwards(random_) : k == 1 ? days(random_) : shortish(random_));
      item->SetReminderPlaySound(flag(random_) == 0);
      item->SetIsRecurring(flag(random_) == 0);
      item->Save();
    }
  }

  std::string RandomFilter() {
    static const char* const kDates[] = {"[Start]", "[End]"};
    static const char* const kOperators[] = {"=", "<", "<=", ">", ">="};
    std::uniform_int_distribution<int> terms(1, 3), kind(0, 5), op(0, 4), when(-1440, 4 * 1440), truth(0, 1);
    std::string filter;
    for (int n = terms(random_); n > 0; --n) {
      if (!filter.empty()) filter += " and ";
      const int k = kind(random_);
      if (k == 4) {
        filter += std::string("[ReminderPlaySound] = ") + (truth(random_) ? "True" : "False");
      } else if (k == 5) {
        filter += std::string("[IsRecurring] = ") + (truth(random_) ? "True" : "False");
      } else {
        const Date at = FromMinutes(base_ + when(random_));
        filter += std::string(kDates[k % 2]) + " " + kOperators[op(random_)] + " \"" +
                  platform::locale::FormatDate(at, platform::locale::DateForm::kShortDate) + " " +
                  platform::locale::FormatDate(at, platform::locale::DateForm::kShortTime) + "\"";
      }
    }
    return filter;
  }

  // The subjects the plain filter gives in the folder, in `order`.
  std::vector<std::string> Plain(const std::string& folder, const std::string& text, const char* order) {
    Filter filter = ParseFilter(text, "Restrict");
    const std::string sql =
        "SELECT subject FROM items WHERE folder_id = (SELECT id FROM folders WHERE name = ?1) AND " +
        FilterSql(filter, 2) + " ORDER BY " + order;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((root_ + "/profiles/Test/store.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    sqlite3_bind_text(s, 1, folder.c_str(), -1, SQLITE_TRANSIENT);
    int parameter = 2;
    for (const auto& term : filter.terms) sqlite3_bind_int64(s, parameter++, term.value);
    std::vector<std::string> subjects;
    while (sqlite3_step(s) == SQLITE_ROW)
      subjects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return subjects;
  }

  static std::vector<std::string> Subjects(const std::shared_ptr<Items>& items) {
    std::vector<std::string> out;
    for (int i = 1; i <= items->Count(); ++i) out.push_back(items->Item(i)->Subject());
    return out;
  }

  const int64_t base_;
  std::mt19937 random_{20090105};
};

TEST_F(RestrictPlanTest, GivesWhatThePlainFilterGivesInTheSameOrder) {
  auto worklog = calendar_->Folders()->Add("Work Log", 9);
  for (int store = 0; store < 4; ++store) {
    SCOPED_TRACE("store " + std::to_string(store));
    Fill(calendar_, 120);
    Fill(worklog, 60);
    for (int n = 0; n < 60; ++n) {
      const std::string filter = RandomFilter();
      SCOPED_TRACE(filter);
      for (const auto& [folder, name] :
           {std::pair{calendar_, std::string("Calendar")}, std::pair{worklog, std::string("Work Log")}}) {
        const std::vector<std::string> by_id = Plain(name, filter, "id");
        EXPECT_EQ(Subjects(folder->Items()->Restrict(filter)), by_id);
        auto found = folder->Items()->Find(filter);
        EXPECT_EQ(found ? found->Subject() : "(none)", by_id.empty() ? "(none)" : by_id.front());
        const std::vector<std::string> by_start = Plain(name, filter, "start_min, id");
        auto sorted = folder->Items();
        sorted->Sort("[Start]");
        EXPECT_EQ(Subjects(sorted->Restrict(filter)), by_start);
        auto restricted = folder->Items()->Restrict(filter);
        restricted->Sort("[Start]");
        EXPECT_EQ(Subjects(restricted), by_start);
      }
    }
  }
}

// The searches that have an index of their own seek on it, never reading
// the whole folder: the longest item by length among the long ones, the
// recurring items by folder. Each plan is read as SQLite makes it for the
// values bound, as a search binds them.
TEST_F(RestrictPlanTest, SearchesSeekOnTheirIndexes) {
  Appointment("short", FromParts(2009, 1, 6, 12, 30, 0), 30);
  const struct {
    std::string filter;
    const char* index;
  } cases[] = {
      {"[End] > \"1/6/2009 12:00 PM\"", "items_folder_long"},
      {"[IsRecurring] = True", "items_folder_recurring_only"},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root_ + "/profiles/Test/store.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const Filter filter = ParseFilter(c.filter, "Restrict");
    const std::string sql = "EXPLAIN QUERY PLAN SELECT id FROM items WHERE folder_id = ?1 AND " +
                            FilterSql(filter, 2) + ImpliedStartBoundsSql(filter, 2, kLongestItemSql);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    sqlite3_bind_int64(s, 1, 1);
    int parameter = 2;
    for (const auto& term : filter.terms) sqlite3_bind_int64(s, parameter++, term.value);
    std::string plan;
    while (sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
    sqlite3_finalize(s);
    EXPECT_NE(plan.find(std::string("SEARCH items USING INDEX ") + c.index + " (folder_id=?"), std::string::npos)
        << plan;
    EXPECT_EQ(plan.find("SCAN items"), std::string::npos) << plan;
  }
  sqlite3_close(db);
}

// A search by the store's indexed user property reads the items that carry
// its text from its index, then each of them by its id: never every item
// of the folder, nor every user property.
TEST_F(RestrictPlanTest, TheIndexedUserPropertyIsSearchedOnItsIndex) {
  Appointment("short", FromParts(2009, 1, 6, 12, 30, 0), 30);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root_ + "/profiles/Test/store.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  const Filter filter = ParseFilter(std::string("[") + kIndexedUserProperty + "] = \"00AB\"", "Restrict");
  const std::string sql = "EXPLAIN QUERY PLAN " + SearchSql(filter);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
  sqlite3_bind_int64(s, 1, 1);
  sqlite3_bind_text(s, 2, filter.terms[0].property.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 3, filter.terms[0].text.c_str(), -1, SQLITE_TRANSIENT);
  std::string plan;
  while (sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_NE(plan.find("USING INDEX user_properties_indexed_text"), std::string::npos) << plan;
  EXPECT_NE(plan.find("SEARCH items USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
}

// The longest item is read as the folder stands at each Restrict: a long item
// saved later, or an item lengthened, is found by the next one.
TEST_F(RestrictPlanTest, FollowsTheLongestItemAsItChanges) {
  const std::string after_noon = "[End] > \"1/6/2009 12:00 PM\" and [Start] <= \"1/6/2009 1:00 PM\"";
  Appointment("short", FromParts(2009, 1, 6, 12, 30, 0), 30);
  auto grows = Appointment("grows", FromParts(2009, 1, 5, 9, 0, 0), 30);
  EXPECT_EQ(Subjects(calendar_->Items()->Restrict(after_noon)), (std::vector<std::string>{"short"}));
  Appointment("week", FromParts(2009, 1, 1, 9, 0, 0), 7 * 1440);
  EXPECT_EQ(Subjects(calendar_->Items()->Restrict(after_noon)), (std::vector<std::string>{"short", "week"}));
  grows->SetDuration(2 * 1440);
  grows->Save();
  EXPECT_EQ(Subjects(calendar_->Items()->Restrict(after_noon)), (std::vector<std::string>{"short", "grows", "week"}));
}

// Restrict keeps its matches' starts for a Sort right after it; an item
// given a new start between the two, here or by another program, is sorted
// where it starts now.
TEST_F(RestrictPlanTest, SortAfterRestrictFollowsAStartSavedBetween) {
  const Date noon = FromParts(2009, 1, 6, 12, 0, 0);
  const struct {
    const char* what;
    std::function<void(AppointmentItem&)> move;
  } cases[] = {
      {"saved here",
       [&](AppointmentItem& item) {
         item.SetStart(noon);
         item.Save();
       }},
      {"written by another program",
       [&](AppointmentItem&) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((root_ + "/profiles/Test/store.sqlite").c_str(), &db), SQLITE_OK);
         const std::string sql = "UPDATE items SET start_min = " + std::to_string(ToMinutes(noon)) +
                                 ", end_min = start_min + 30 WHERE subject = 'moved'";
         ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    auto moved = Appointment("moved", FromParts(2009, 1, 6, 9, 0, 0), 30);
    Appointment("stays", FromParts(2009, 1, 6, 11, 0, 0), 30);
    auto restricted = calendar_->Items()->Restrict("[Start] >= \"1/6/2009 12:00 AM\"");
    c.move(*moved);
    restricted->Sort("[Start]");
    EXPECT_EQ(Subjects(restricted), (std::vector<std::string>{"stays", "moved"}));
    for (int i = calendar_->Items()->Count(); i >= 1; --i) calendar_->Items()->Item(i)->Delete();
  }
}

}  // namespace
}  // namespace platform::outlook::testing
