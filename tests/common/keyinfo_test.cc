/*
 * Checks the key table that maps a slot key and a specificity level to a combo rule and holds
 * per-key flags such as activity indicator and internal-only. It covers the built-in table, rows
 * read from a key file written into the test folder, the fallback for keys without a row, the
 * yes/no word parser, and swapping the shared table through Slot::setKeyFile. Each test builds its
 * own table, except the last one, which changes shared state and restores it.
 */
#include "common/keyinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_error.h"
#include "common/slot.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::writeFile;

// The default-constructed table is the built-in one. A key can change combo with the level, as
// HWND does: it is dropped at levels 0 and 2 and matched identically at 3.
TEST(KeyInfoTest, BuiltInCombosByLevel) {
  const KeyInfo table;
  struct Case {
    const char* key;
    int level;
    ComboKind combo;
  };
  const Case cases[] = {
      {"HWND", 0, DROP},           {"HWND", 2, DROP},           {"HWND", 3, IDENTICAL_MATCH},
      {"BaseURL", 1, DROP},        {"BaseURL", 2, IDENTICAL_MATCH}, {"Duration", 0, NUMBER_ADD},
      {"Duration", 7, NUMBER_ADD}, {"OutlookTo", 2, DROP},      {"OutlookTo", 3, IGNORE_KEEPLAST},
      {"StartTime", -1, DROP},     {"Idle", 0, DROP},           {"DebugInfo", 0, STRING_APPEND},
      {"DurationPercent", 0, NUMBER_AVERAGE}, {"AppName", 0, IDENTICAL_MATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.level));
    EXPECT_EQ(table.getCombo(c.key, c.level), c.combo);
  }
  EXPECT_EQ(table.rows().size(), 18u);
  EXPECT_TRUE(table.isActivityIndicator("MouseMsgs"));
  EXPECT_FALSE(table.isActivityIndicator("OutlookTo"));
  EXPECT_TRUE(table.isInternalOnly("Idle"));
  EXPECT_FALSE(table.isInternalOnly("OutlookTo"));
}

TEST(KeyInfoTest, KeyFileRows) {
  // Only lines with a non-empty Key make rows, so the two lines without a key are skipped. That
  // leaves four rows: OnlyKey, Full, CaseMatters and Twice.
  writeFile("keys.txt",
            "|Key:OnlyKey|\n"
            "|Key:Full|Type:number|Combo:number_add|SpecificityLevel:2|Description:a: b|DisplayPosition:4|"
            "ActivityIndicator:yes|InternalOnly:T|\n"
            "|Key:CaseMatters|Type:Number|Combo:Number_Add|ActivityIndicator:Yes|SpecificityLevel:|\n"
            "|Combo:drop|\n"
            "|Key:|Combo:drop|\n"
            "<slot><Key>Twice</Key><Combo>drop</Combo></slot>\n"
            "|Key:Twice|Type:datetime|\n");
  const KeyInfo table("keys.txt");
  ASSERT_EQ(table.rows().size(), 4u);
  const KeyInfoEntry& only = table.rows().at("OnlyKey");
  // Fields missing from a line take these defaults, including display position 999.
  EXPECT_EQ(only.type, STRING);
  EXPECT_EQ(only.combo, IDENTICAL_MATCH);
  EXPECT_EQ(only.specificityLevel, 0);
  EXPECT_FALSE(only.activityIndicator);
  EXPECT_EQ(only.displayPosition, 999);
  EXPECT_EQ(only.description, "");
  EXPECT_FALSE(only.internalOnly);

  const KeyInfoEntry& full = table.rows().at("Full");
  EXPECT_EQ(full.type, NUMBER);
  EXPECT_EQ(full.combo, NUMBER_ADD);
  EXPECT_EQ(full.specificityLevel, 2);
  // The description keeps everything after the first colon, so its own colon survives.
  EXPECT_EQ(full.description, "a: b");
  EXPECT_EQ(full.displayPosition, 4);
  EXPECT_TRUE(full.activityIndicator);
  EXPECT_TRUE(full.internalOnly);

  const KeyInfoEntry& caseMatters = table.rows().at("CaseMatters");
  // Words are matched case-sensitively, so Number, Number_Add and Yes leave the defaults in place.
  EXPECT_EQ(caseMatters.type, STRING);
  EXPECT_EQ(caseMatters.combo, IDENTICAL_MATCH);
  EXPECT_FALSE(caseMatters.activityIndicator);

  // A later line for a key replaces its whole row.
  EXPECT_EQ(table.rows().at("Twice").combo, IDENTICAL_MATCH);
  EXPECT_EQ(table.rows().at("Twice").type, DATETIME);

  // Without a DEFAULT row: identical from level 3, dropped below.
  EXPECT_EQ(table.getCombo("Unknown", 3), IDENTICAL_MATCH);
  EXPECT_EQ(table.getCombo("Unknown", 2), DROP);
  EXPECT_FALSE(table.isActivityIndicator("Unknown"));
  EXPECT_FALSE(table.isInternalOnly("Unknown"));
}

TEST(KeyInfoTest, DefaultRowOfAKeyFileCoversUnknownKeys) {
  writeFile("default_keys.txt", "|Key:DEFAULT|Combo:ignore_keepfirst|ActivityIndicator:y|\n");
  const KeyInfo table("default_keys.txt");
  EXPECT_EQ(table.getCombo("Anything", 0), IGNORE_KEEPFIRST);
  EXPECT_TRUE(table.isActivityIndicator("Anything"));
  // One flagged key in the map is enough, and an empty map holds none.
  EXPECT_TRUE(table.holdsActivityIndicator(SlotMap{{"Anything", ""}}));
  EXPECT_FALSE(table.holdsActivityIndicator(SlotMap{}));
}

// Keys that share their length and their first and last eight bytes, and
// prefixes of one another: each finds its own row among many, and a key
// without one finds none of theirs.
TEST(KeyInfoTest, ManyKeysAlikeAtBothEndsKeepTheirOwnRows) {
  std::string lines;
  std::vector<std::string> keys;
  // This gives 26 keys such as DocumentaLocation, each 17 bytes long and alike except for the
  // middle byte.
  for (char middle = 'a'; middle <= 'z'; ++middle) keys.push_back(std::string("Document") + middle + "Location");
  // This adds the keys K through KKKKKKKKKK, each a prefix of the longer ones, for 36 keys in all.
  for (size_t length = 1; length <= 10; ++length) keys.push_back(std::string(length, 'K'));
  for (size_t i = 0; i < keys.size(); ++i) {
    lines += "|Key:" + keys[i] + "|SpecificityLevel:" + std::to_string(i % 4) + "|Combo:" +
             (i % 2 == 0 ? "number_add" : "string_append") + "|\n";
  }
  writeFile("alike_keys.txt", lines);
  const KeyInfo table("alike_keys.txt");
  ASSERT_EQ(table.rows().size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const ComboKind own = i % 2 == 0 ? NUMBER_ADD : STRING_APPEND;
    EXPECT_EQ(table.getCombo(keys[i], static_cast<int>(i % 4)), own);
    // One level below the row's own level the key is dropped. For example, key 0 has level 0 and
    // gives DROP at -1.
    EXPECT_EQ(table.getCombo(keys[i], static_cast<int>(i % 4) - 1), DROP);
  }
  // Each stranger differs from the stored keys by one byte, one length or only by case.
  for (const char* stranger : {"Document_Location", "DocumentLocation", "KKKKKKKKKKK", "", "k"}) {
    SCOPED_TRACE(stranger);
    EXPECT_EQ(table.getCombo(stranger, 3), IDENTICAL_MATCH);  // no row, no DEFAULT row
  }
}

TEST(KeyInfoTest, ParseYesNoWords) {
  struct Case {
    const char* word;
    bool from;
    bool to;
  };
  // A word that is not recognised, such as True, an empty word or yes followed by a space, leaves
  // the flag as it was.
  const Case cases[] = {{"TRUE", false, true}, {"y", false, true},   {"t", false, true},  {"false", true, false},
                        {"NO", true, false},   {"True", false, false}, {"", true, true}, {"yes ", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    bool flag = c.from;
    parseYesNo(flag, c.word);
    EXPECT_EQ(flag, c.to);
  }
}

TEST(KeyInfoTest, SetKeyFileReplacesTheCurrentTableOnlyWhenItLoads) {
  writeFile("idle_visible.txt", "|Key:Idle|Combo:drop|\n");
  // The table set here is shared by all later calls in the process, so the test must end by
  // restoring the built-in one.
  Slot::setKeyFile(std::string("idle_visible.txt"));
  EXPECT_FALSE(isInternalOnlyKey("Idle"));
  EXPECT_THROW(Slot::setKeyFile(std::string("no_such_keys.txt")), MessageError);
  EXPECT_FALSE(isInternalOnlyKey("Idle"));  // the loaded table stays
  // Passing nullopt goes back to the built-in table, where Idle is internal-only again.
  Slot::setKeyFile(std::nullopt);
  EXPECT_TRUE(isInternalOnlyKey("Idle"));
}

}  // namespace
