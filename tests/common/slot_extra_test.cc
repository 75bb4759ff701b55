#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <sstream>
#include <string_view>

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
// each slot must take what addExtraInfo gives it, also where the lines are
// out of time order or give a key twice.
TEST_F(AddExtraInfoTest, LinesLineUpAsTheirSlotsWould) {
  const std::vector<std::string_view> lines = {
      "|StartTime:0|EndTime:50|OutlookSubject:Budget|",
      "|StartTime:100|EndTime:200|OutlookSubject:Other|OutlookSubject:Budget|",
      "|StartTime:200|EndTime:300|",
      "",
      "<slot><StartTime>300</StartTime><EndTime>400</EndTime><OutlookSubject>Budget</OutlookSubject></slot>",
      "|StartTime:400|OutlookSubject:Budget|",
      "|StartTime:900|EndTime:950|OutlookSubject:Other|",  // out of order: the walk is past 940 already
      "|StartTime:400|EndTime:99|EndTime:500|OutlookSubject:Budget|",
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
  EXPECT_EQ(from, (std::vector<std::string>{"-", "Ann", "-", "-", "Ann", "-", "Bob", "-", "Bob", "-", "-"}));
}

TEST_F(AddExtraInfoTest, NoExtrasChangeNothing) {
  SlotList slots{mailSlot("0", "50", "Budget")};
  Slot::addExtraInfo(slots, {}, "OutlookSubject");
  EXPECT_EQ(slots.front()->size(), 4u);
}

}  // namespace
