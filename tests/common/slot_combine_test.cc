/*
 * Exercises the rules by which Slot::combineSlots merges two slots, and the checks built around
 * them. Slot::foldTogether, the granularizer's untraced fold, must give the same answer and the
 * same slot as combineSlots on random pairs. A table that claims combining keeps activity must
 * hold to that claim. Rules come from the built-in table or from a key file written with writeFile
 * and chosen through Slot::setKeyFile, after which Slot::keyInfo is read. Slot::isActive also
 * reads the global vistaOrLater, so tests set it and the fixture restores both settings.
 */
#include <gtest/gtest.h>

#include <array>
#include <boost/make_shared.hpp>
#include <random>

#include "common/message_error.h"
#include "common/slot.h"
#include "common/vista_flag.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::ptrOf;
using testing_support::slotOf;
using testing_support::writeFile;

class SlotCombineTest : public ::testing::Test {
 protected:
  SlotCombineTest() { Slot::setKeyFile(std::nullopt); }
  // Puts back the global vistaOrLater and the built-in rules, so that no test hands its settings
  // to the next.
  ~SlotCombineTest() override {
    vistaOrLater = false;
    Slot::setKeyFile(std::nullopt);
  }
};

TEST_F(SlotCombineTest, CombinesByTheBuiltInRules) {
  struct Case {
    const char* name;
    SlotPtr a, b;
    int level;
    bool checkActivity;
    bool combines;
    // Checked only where the slots combine: an empty value gives way to a set one, a key found
    // only in b at level 0 or a differing OutlookTo at level 2 is dropped, and a sum past 64 bits
    // or an average over no time makes the pair refuse rather than throw.
    SlotMap result;
  };
  auto slotA = [] {
    return ptrOf({{"StartTime", "100"}, {"EndTime", "110"}, {"AppType", "2"}, {"AppName", "x"},
                  {"MouseMsgs", "2"}, {"Duration", "10"}});
  };
  // In "like slots" the start keeps the first value (100), the end the last (125), and MouseMsgs
  // and Duration add, 2+3=5 and 10+15=25; "average by length" weights DurationPercent by each
  // slot's length, (10*1 + 40*2)/3 = 30, and "average truncates" gives 5/3 = 1.
  const Case cases[] = {
      {"like slots", slotA(),
       ptrOf({{"StartTime", "110"}, {"EndTime", "125"}, {"AppType", "2"}, {"AppName", "x"}, {"MouseMsgs", "3"},
              {"Duration", "15"}}),
       3, true, true,
       {{"StartTime", "100"}, {"EndTime", "125"}, {"AppType", "2"}, {"AppName", "x"}, {"Duration", "25"},
        {"MouseMsgs", "5"}}},
      {"other application", slotA(),
       ptrOf({{"StartTime", "110"}, {"EndTime", "125"}, {"AppType", "2"}, {"AppName", "y"}, {"MouseMsgs", "3"}}), 3,
       true, false, {}},
      {"window only in b, level 3", ptrOf({{"AppName", "x"}, {"KeyEntry", "a"}}),
       ptrOf({{"AppName", "x"}, {"HWND", "1f"}, {"KeyEntry", ""}}), 3, true, false, {}},
      {"window only in b, level 0", ptrOf({{"AppName", "x"}, {"KeyEntry", "a"}}),
       ptrOf({{"AppName", "x"}, {"HWND", "1f"}, {"KeyEntry", ""}}), 0, true, true,
       {{"AppName", "x"}, {"KeyEntry", "a"}}},
      {"empty window only in a", ptrOf({{"HWND", ""}}), ptrOf({}), 3, true, true, {{"HWND", ""}}},
      {"activity differs", ptrOf({{"KeyEntry", "a"}}), ptrOf({{"AppName", "x"}}), 0, true, false, {}},
      {"activity ignored", ptrOf({{"KeyEntry", "a"}}), ptrOf({{"OutlookTo", "me"}}), 3, false, true,
       {{"KeyEntry", "a"}, {"OutlookTo", "me"}}},
      {"keep first and last", ptrOf({{"StartTime", ""}, {"EndTime", "9"}, {"KeyEntry", "a"}}),
       ptrOf({{"StartTime", "5"}, {"EndTime", ""}, {"KeyEntry", "b"}}), 3, false, true,
       {{"StartTime", "5"}, {"EndTime", "9"}, {"KeyEntry", "b"}}},
      {"append", ptrOf({{"DebugInfo", "ab"}}), ptrOf({{"DebugInfo", "cd"}}), 0, false, true, {{"DebugInfo", "abcd"}}},
      {"add to a missing value", ptrOf({{"MouseMsgs", "7"}}), ptrOf({}), 0, false, true, {{"MouseMsgs", "7"}}},
      {"add a text", ptrOf({{"MouseMsgs", "x"}}), ptrOf({{"MouseMsgs", "3"}}), 0, false, true, {{"MouseMsgs", "3"}}},
      {"add beyond 32 bits", ptrOf({{"Duration", "2147483647"}}), ptrOf({{"Duration", "2147483647"}}), 0, false,
       true, {{"Duration", "4294967294"}}},
      {"add beyond 64 bits", ptrOf({{"Duration", "9223372036854775807"}}), ptrOf({{"Duration", "1"}}), 0, false,
       false, {}},
      {"average by length", ptrOf({{"StartTime", "0"}, {"EndTime", "1"}, {"DurationPercent", "10"}}),
       ptrOf({{"StartTime", "1"}, {"EndTime", "3"}, {"DurationPercent", "40"}}), 0, false, true,
       {{"StartTime", "0"}, {"EndTime", "3"}, {"DurationPercent", "30"}}},
      {"average truncates", ptrOf({{"StartTime", "0"}, {"EndTime", "1"}, {"DurationPercent", "1"}}),
       ptrOf({{"StartTime", "1"}, {"EndTime", "3"}, {"DurationPercent", "2"}}), 0, false, true,
       {{"StartTime", "0"}, {"EndTime", "3"}, {"DurationPercent", "1"}}},
      {"average over no time", ptrOf({{"StartTime", "5"}, {"EndTime", "5"}, {"DurationPercent", "1"}}),
       ptrOf({{"StartTime", "5"}, {"EndTime", "5"}, {"DurationPercent", "2"}}), 0, false, false, {}},
      {"unknown key at level 2", ptrOf({{"OutlookTo", "a"}}), ptrOf({{"OutlookTo", "b"}}), 2, false, true, {}},
  };
  // The first call passes a null result and only asks whether the pair combines; it must answer as
  // the call with a result does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotMap before = *c.a;
    EXPECT_EQ(Slot::combineSlots(c.a, c.b, SlotPtr(), c.checkActivity, c.level), c.combines);
    SlotPtr ab = boost::make_shared<Slot>();
    EXPECT_EQ(Slot::combineSlots(c.a, c.b, ab, c.checkActivity, c.level), c.combines);
    if (c.combines) {
      EXPECT_EQ(SlotMap(*ab), c.result);
    }
    // Neither call may change a, whatever the answer.
    EXPECT_EQ(SlotMap(*c.a), before);
  }
}

TEST_F(SlotCombineTest, AverageNeedsBothTimes) {
  SlotPtr a = ptrOf({{"StartTime", "0"}, {"DurationPercent", "1"}});
  SlotPtr b = ptrOf({{"StartTime", "0"}, {"EndTime", "1"}, {"DurationPercent", "1"}});
  // a has DurationPercent but no EndTime, so its length is unknown: this throws, where a zero
  // length above only refuses.
  EXPECT_THROW(Slot::combineSlots(a, b, SlotPtr(), false, 0), MessageError);
}

TEST_F(SlotCombineTest, FoldingIntoASlotInPlaceKeepsDroppedKeys) {
  SlotPtr a = ptrOf({{"AppName", "x"}, {"HWND", "1"}, {"KeyEntry", "a"}});
  // The result is a itself: HWND, found only in a, stays, and KeyEntry takes b's "b".
  EXPECT_TRUE(Slot::combineSlots(a, ptrOf({{"AppName", "x"}, {"KeyEntry", "b"}}), a, true, 0));
  EXPECT_EQ(SlotMap(*a), (SlotMap{{"AppName", "x"}, {"HWND", "1"}, {"KeyEntry", "b"}}));
}

// The granularizer's untraced fold must give what combineSlots gives: the
// same answer, and the same slot as a fresh result.
TEST_F(SlotCombineTest, FoldTogetherAgreesWithCombineSlots) {
  // Zed is averaged here, as DurationPercent is by the built-in rules.
  writeFile("average_keys.txt",
            "|Key:StartTime|Combo:ignore_keepfirst|\n|Key:EndTime|Combo:ignore_keeplast|\n"
            "|Key:Zed|Combo:number_average|\n|Key:AppName|SpecificityLevel:1|\n|Key:KeyEntry|ActivityIndicator:y|"
            "Combo:string_append|\n|Key:DEFAULT|Combo:ignore_keepfirst|SpecificityLevel:2|\n");
  const char* keys[] = {"AppName", "EndTime", "HWND", "Idle", "KeyEntry", "MouseMsgs", "OutlookTo", "StartTime",
                        "Zed"};
  const char* values[] = {"", "1", "2", "N", "x"};
  // A fixed seed makes a failing pair recur on every run; the trace names its index and level.
  std::mt19937 random(5);
  for (const char* table : {"", "average_keys.txt"}) {
    Slot::setKeyFile(*table ? std::optional<std::string>(table) : std::nullopt);
    KeyInfoPtr keyInfo = Slot::keyInfo();
    for (int i = 0; i < 3000; ++i) {
      SlotPtr a = boost::make_shared<Slot>(), b = boost::make_shared<Slot>();
      for (const char* key : keys) {
        if (random() % 2) (*a)[key] = values[random() % 5];
        if (random() % 2) (*b)[key] = values[random() % 5];
      }
      const int level = static_cast<int>(random() % 4);
      SCOPED_TRACE(std::to_string(i) + " at level " + std::to_string(level));
      SlotPtr fresh = boost::make_shared<Slot>();
      bool expected;
      try {
        expected = Slot::combineSlots(a, b, fresh, true, level);
      } catch (const MessageError&) {
        EXPECT_THROW(Slot::foldTogether(*a, *b, level, b->isActive(), false, *keyInfo), MessageError);
        continue;
      }
      // With its last-but-one argument false, the fold only answers and must leave a as it was,
      // since a is then folded for real and compared with the fresh result.
      ASSERT_EQ(Slot::foldTogether(*a, *b, level, b->isActive(), false, *keyInfo), expected);
      if (!expected) continue;
      Slot::foldTogether(*a, *b, level, b->isActive(), true, *keyInfo);
      ASSERT_EQ(SlotMap(*a), SlotMap(*fresh));
    }
  }
}

// Where a table says that combining keeps activity, two slots of one
// activity without "Idle" combine into a slot of that activity: the fold
// then need not work it out again. Where it says not, some do not.
TEST_F(SlotCombineTest, CombiningKeepsActivityWhereTheTableSaysSo) {
  writeFile("dropped_indicator.txt",
            "|Key:MouseMsgs|Combo:number_add|SpecificityLevel:2|ActivityIndicator:y|\n"
            "|Key:AppType|Combo:ignore_keepfirst|\n|Key:DEFAULT|Combo:ignore_keeplast|ActivityIndicator:y|\n");
  // AppType adds here: under vistaOrLater, two slots of AppType 1, each active, combine into
  // AppType 2, which is not active.
  writeFile("added_app_type.txt", "|Key:AppType|Combo:number_add|\n|Key:KeyEntry|ActivityIndicator:y|\n");
  struct Table {
    const char* file;
    std::array<bool, 4> keeps;
  };
  // The built-in rules keep activity at every level, the first file only at levels 2 and 3, the
  // second at none.
  const Table tables[] = {{"", {true, true, true, true}},
                          {"dropped_indicator.txt", {false, false, true, true}},
                          {"added_app_type.txt", {false, false, false, false}}};
  const char* keys[] = {"AppType", "KeyEntry", "MouseMsgs", "Zed"};
  const char* values[] = {"", "0", "1", "x"};
  std::mt19937 random(7);
  for (const Table& t : tables) {
    SCOPED_TRACE(t.file);
    Slot::setKeyFile(*t.file ? std::optional<std::string>(t.file) : std::nullopt);
    KeyInfoPtr keyInfo = Slot::keyInfo();
    // Indexed by keeps: kept[1] counts pairs whose activity held where the table claims it does,
    // and changed[0] counts pairs whose activity moved where it does not.
    std::array<int, 2> kept{}, changed{};  // by whether the table keeps activity
    for (int level = 0; level <= 3; ++level) {
      const bool keeps = t.keeps[static_cast<size_t>(level)];
      ASSERT_EQ(keyInfo->combiningKeepsActivity(level), keeps) << level;
      for (int i = 0; i < 2000; ++i) {
        SlotPtr a = boost::make_shared<Slot>(), b = boost::make_shared<Slot>();
        for (const char* key : keys) {
          if (random() % 2) (*a)[key] = values[random() % 4];
          if (random() % 2) (*b)[key] = values[random() % 4];
        }
        // isActive reads AppType differently under vistaOrLater, so both settings are drawn.
        vistaOrLater = random() % 2 == 0;
        if (a->isActive() != b->isActive()) continue;
        SlotPtr combined = boost::make_shared<Slot>();
        if (!Slot::combineSlots(a, b, combined, true, level)) continue;
        ++(combined->isActive() == a->isActive() ? kept : changed)[keeps];
        if (keeps) {
          ASSERT_EQ(combined->isActive(), a->isActive()) << *a << " and " << *b << " at level " << level;
        }
      }
    }
    // More than 100 kept pairs show that the assertion above ran on real cases.
    if (t.keeps != std::array<bool, 4>{false, false, false, false}) {
      EXPECT_GT(kept[1], 100);
    }
    // One changed pair shows that the table's refusal has an effect.
    if (t.keeps != std::array<bool, 4>{true, true, true, true}) {
      EXPECT_GT(changed[0], 0);
    }
  }
}

TEST_F(SlotCombineTest, Activity) {
  struct Case {
    Slot slot;
    bool vista;
    bool active;
  };
  // Idle "Y" or empty makes a slot inactive even with KeyEntry, while "n" leaves it active;
  // MouseMsgs counts even at 0; AppType 1 counts only under vistaOrLater; AppName alone does not.
  const Case cases[] = {
      {slotOf({{"Idle", "n"}}), false, true},
      {slotOf({{"Idle", "Y"}, {"KeyEntry", "x"}}), false, false},
      {slotOf({{"Idle", ""}}), false, false},
      {slotOf({{"MouseMsgs", "0"}}), false, true},
      {slotOf({{"AppType", "1"}}), false, false},
      {slotOf({{"AppType", "1"}}), true, true},
      {slotOf({{"AppType", "2"}}), true, false},
      {slotOf({{"AppName", "x"}}), false, false},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    name << c.slot << " vista " << c.vista;
    SCOPED_TRACE(name.str());
    vistaOrLater = c.vista;
    EXPECT_EQ(c.slot.isActive(), c.active);
  }
}

TEST_F(SlotCombineTest, AnonymizeIdleKeepsOnlyTheTimesOfInactiveSlots) {
  SlotList list{ptrOf({{"StartTime", "1"}, {"EndTime", "2"}, {"KeyEntry", "x"}, {"AppName", "a"}}),
                ptrOf({{"StartTime", "2"}, {"EndTime", "5"}, {"AppName", "a"}, {"WindowText", "t"}}),
                ptrOf({{"StartTime", "5"}, {"AppName", "a"}})};
  // Inactive slots lose all but their times and gain Idle "Y"; the active first slot keeps
  // everything.
  Slot::anonymizeIdle(list);
  auto it = list.begin();
  EXPECT_EQ(SlotMap(**it++), (SlotMap{{"StartTime", "1"}, {"EndTime", "2"}, {"KeyEntry", "x"}, {"AppName", "a"}}));
  EXPECT_EQ(SlotMap(**it++), (SlotMap{{"StartTime", "2"}, {"EndTime", "5"}, {"Idle", "Y"}}));
  // Without an EndTime the slot cannot be reduced; it is left for the
  // granularizer to skip, and the call goes on.
  EXPECT_EQ(SlotMap(**it), (SlotMap{{"StartTime", "5"}, {"AppName", "a"}}));
  // A second pass leaves the active slot's four keys as they were.
  Slot::anonymizeIdle(list);
  EXPECT_EQ(SlotMap(*list.front()).size(), 4u);
}

}  // namespace
