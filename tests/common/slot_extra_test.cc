#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/slot.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::ptrOf;

SlotPtr mailSlot(const char* start, const char* end, const char* subject) {
  return ptrOf({{"StartTime", start}, {"EndTime", end}, {"OutlookFolder", "Drafts"}, {"OutlookSubject", subject}});
}

SlotPtr extra(const char* start, const char* subject, const char* from) {
  return ptrOf({{"StartTime", start}, {"OutlookFolder", "Inbox"}, {"OutlookTo", "me"}, {"OutlookCc", ""},
                {"OutlookFrom", from}, {"OutlookSubject", subject}, {"OutlookEntryID", "00AB"}});
}

class AddExtraInfoTest : public ::testing::Test {
 protected:
  AddExtraInfoTest() { Slot::setKeyFile(std::nullopt); }
};

TEST_F(AddExtraInfoTest, TakesTheLatestExtraAtOrBeforeTheSlotsEnd) {
  SlotList slots{mailSlot("550", "600", "Budget")};
  Slot::addExtraInfo(slots, {extra("500", "Budget", "Ann"), extra("700", "Other", "Bob")}, "OutlookSubject");
  EXPECT_EQ(SlotMap(*slots.front()), (SlotMap{{"StartTime", "550"},
                                              {"EndTime", "600"},
                                              {"OutlookFolder", "Inbox"},
                                              {"OutlookTo", "me"},
                                              {"OutlookCc", ""},
                                              {"OutlookFrom", "Ann"},
                                              {"OutlookSubject", "Budget"},
                                              {"OutlookEntryID", "00AB"}}));
}

TEST_F(AddExtraInfoTest, ComparesOnlyTheLatestExtra) {
  SlotList slots{mailSlot("550", "600", "Budget")};
  Slot::addExtraInfo(slots, {extra("400", "Budget", "Ann"), extra("500", "Other", "Bob")}, "OutlookSubject");
  EXPECT_EQ(slots.front()->count("OutlookFrom"), 0u);
}

TEST_F(AddExtraInfoTest, WalksBackwardsOnceOverBothLists) {
  SlotList slots{mailSlot("0", "50", "Budget"),            // ends before the first extra: the walk ends there
                 mailSlot("100", "200", "Budget"),
                 ptrOf({{"StartTime", "200"}, {"EndTime", "300"}}),  // no subject: skipped, cursor stays
                 mailSlot("300", "400", "Budget"),
                 ptrOf({{"StartTime", "400"}, {"OutlookSubject", "Budget"}}),  // no EndTime: skipped
                 mailSlot("400", "500", "Budget")};
  SlotList extras{extra("80", "Budget", "Ann"), ptrOf({{"OutlookSubject", "Budget"}}), extra("450", "Other", "Bob")};
  Slot::addExtraInfo(slots, extras, "OutlookSubject");
  std::vector<std::string> from;
  for (const SlotPtr& slot : slots) from.push_back(slot->count("OutlookFrom") ? (*slot)["OutlookFrom"] : "-");
  EXPECT_EQ(from, (std::vector<std::string>{"-", "Ann", "-", "Ann", "-", "-"}));
  EXPECT_EQ(extras.back()->count("EndTime"), 0u);
}

// The granularizer lines up the lines of a day before it builds their slots;
// each slot must take what addExtraInfo gives it, also where the clock went
// back between the lines or a line gives a key twice.
TEST_F(AddExtraInfoTest, LinesLineUpAsTheirSlotsWould) {
  const std::vector<std::string_view> lines = {
      "|StartTime:0|EndTime:50|OutlookSubject:Budget|",
      "|StartTime:100|EndTime:200|OutlookSubject:Other|OutlookSubject:Budget|",
      "|StartTime:200|EndTime:300|",
      "",
      "<slot><StartTime>300</StartTime><EndTime>400</EndTime><OutlookSubject>Budget</OutlookSubject></slot>",
      "|StartTime:400|OutlookSubject:Budget|",
      "|StartTime:900|EndTime:950|OutlookSubject:Other|",  // the clock goes back after this line
      "|StartTime:400|EndTime:99|EndTime:500|OutlookSubject:Budget|",  // and after this one
      "|StartTime:400|EndTime:460|OutlookSubject:Other|",
      "|StartTime:460|EndTime:470|WindowText:OutlookSubject:Other|",  // the key's text, not the key
      "|StartTime:470|EndTime:480|"};
  SlotList extras{extra("80", "Budget", "Ann"), ptrOf({{"OutlookSubject", "Budget"}}), extra("450", "Other", "Bob"),
                  extra("940", "Other", "Cy")};
  SlotList whole;
  for (std::string_view line : lines) whole.push_back(boost::make_shared<Slot>(line));
  Slot::addExtraInfo(whole, extras, "OutlookSubject");

  std::string file;
  for (std::string_view line : lines) file.append(line).append("\n");
  file.pop_back();  // the last line without its line feed counts too
  std::istringstream stream(file);
  const std::vector<const Slot*> extraOf = lineUpExtraInfo(stream, extras, "OutlookSubject");
  ASSERT_EQ(extraOf.size(), lines.size());
  auto slot = whole.begin();
  std::vector<std::string> from;
  for (size_t i = 0; i < lines.size(); ++i, ++slot) {
    Slot lined(lines[i]);
    if (extraOf[i] != nullptr) lined.giveExtraInfo(*extraOf[i]);
    EXPECT_EQ(SlotMap(lined), SlotMap(**slot)) << lines[i];
    from.push_back(lined.count("OutlookFrom") ? lined["OutlookFrom"] : "-");
  }
  // The record at 450 shows the mail of the last run, the one at 940 came
  // after it: the runs before have only Ann's.
  EXPECT_EQ(from, (std::vector<std::string>{"-", "Ann", "-", "-", "Ann", "-", "-", "Ann", "Bob", "-", "-"}));
}

TEST_F(AddExtraInfoTest, NoExtrasChangeNothing) {
  SlotList slots{mailSlot("0", "50", "Budget")};
  Slot::addExtraInfo(slots, {}, "OutlookSubject");
  EXPECT_EQ(slots.front()->size(), 4u);
}

// Where the clock went back (set by hand, or summer time ended), the slots
// and records written after it repeat times of day written before. Each
// slot must still take the record of the mail it showed, whether the
// granularizer reads the day's lines or builds the slots first.
class SetBackLineUpTest : public AddExtraInfoTest {
 protected:
  struct DaySlot {
    const char* start;
    const char* end;
    const char* subject;  // null: another program in front
  };
  struct Record {
    const char* time;
    const char* subject;
    const char* from;
  };
  struct Case {
    const char* what;
    std::vector<DaySlot> slots;  // in the order the tracker wrote them
    std::vector<Record> records;
    std::vector<std::string> from;  // the sender each slot takes, "-" for none
  };

  static std::string seconds(const char* clock) {
    int hours = 0, minutes = 0, secs = 0;
    std::sscanf(clock, "%d:%d:%d", &hours, &minutes, &secs);
    return std::to_string(hours * 3600 + minutes * 60 + secs);
  }

  static std::string slotFile(const std::vector<DaySlot>& slots) {
    std::string file;
    for (const DaySlot& s : slots) {
      file += "|StartTime:" + seconds(s.start) + "|EndTime:" + seconds(s.end) + "|";
      file += s.subject != nullptr ? "AppName:OUTLOOK|OutlookSubject:" + std::string(s.subject) + "|\n"
                                   : "AppName:WINWORD|\n";
    }
    return file;
  }
};

TEST_F(SetBackLineUpTest, EachSlotTakesTheRecordOfItsOwnRunOfTheClock) {
  const Case cases[] = {
      {"records after the set-back start earlier",
       {{"09:25", "09:30", "Budget"}, {"09:20", "09:22", nullptr}, {"09:22", "09:28", "Plan"}},
       {{"09:25", "Budget", "Ann"}, {"09:22", "Plan", "Bob"}},
       {"Ann", "-", "Bob"}},
      {"a mail picked after the set-back at a time the run before covers, shown a second later",
       {{"09:25:01", "09:30", "Budget"}, {"09:20", "09:25:32", nullptr}, {"09:25:32", "09:35", "Plan"}},
       {{"09:25:01", "Budget", "Ann"}, {"09:25:31", "Plan", "Bob"}},
       {"Ann", "-", "Bob"}},
      {"a mail shown before the set-back and read again after it",
       {{"09:25", "09:30", "Budget"}, {"09:20", "09:27", nullptr}, {"09:27", "09:35", "Budget"}},
       {{"09:25", "Budget", "Ann"}, {"09:27", "Budget", "Ann"}},
       {"Ann", "-", "Ann"}},
      {"a slot after the set-back takes an earlier record from before it",
       {{"09:05", "09:10", "Budget"}, {"09:10", "09:30", nullptr}, {"09:08", "09:12", "Budget"}},
       {{"09:05", "Budget", "Ann"}},
       {"Ann", "-", "Ann"}},
      {"two set-backs",
       {{"09:25", "09:30", "Budget"}, {"09:21", "09:28", "Plan"}, {"09:16", "09:26", "Lunch"}},
       {{"09:25", "Budget", "Ann"}, {"09:21", "Plan", "Bob"}, {"09:16", "Lunch", "Cy"}},
       {"Ann", "Bob", "Cy"}},
      {"the hour repeated as summer time ends",
       {{"10:10", "10:20", "Budget"}, {"10:40", "10:50", "Plan"}, {"10:50", "11:00", nullptr},
        {"10:00", "10:15", nullptr}, {"10:15", "10:45", "Lunch"}},
       {{"10:10", "Budget", "Ann"}, {"10:40", "Plan", "Bob"}, {"10:15", "Lunch", "Cy"}},
       {"Ann", "Bob", "-", "-", "Cy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlotList extras;
    for (const Record& r : c.records) extras.push_back(extra(seconds(r.time).c_str(), r.subject, r.from));
    const std::string file = slotFile(c.slots);

    SlotList slots;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) slots.push_back(boost::make_shared<Slot>(line));
    Slot::addExtraInfo(slots, extras, "OutlookSubject");
    std::vector<std::string> built;
    for (const SlotPtr& slot : slots) built.push_back(slot->count("OutlookFrom") ? (*slot)["OutlookFrom"] : "-");
    EXPECT_EQ(built, c.from);

    std::istringstream stream(file);
    std::vector<std::string> read;
    for (const Slot* taken : lineUpExtraInfo(stream, extras, "OutlookSubject")) {
      read.push_back(taken != nullptr ? taken->at("OutlookFrom") : "-");
    }
    EXPECT_EQ(read, c.from);
  }
}

}  // namespace
