#include "common/slot_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int sign(int n) { return (n > 0) - (n < 0); }

// Keys of every length from 0 to 19 that differ from a base key at one
// position, upwards or downwards, including bytes above 0x7f: the word-wise
// comparison must order them exactly as std::string does.
TEST(KeyOrderTest, OrdersAsStringComparison) {
  const std::string base = "StartTimeOutlookSub";
  std::vector<std::string> keys;
  for (size_t length = 0; length <= base.size(); ++length) {
    const std::string key = base.substr(0, length);
    keys.push_back(key);
    for (size_t at = 0; at < length; ++at) {
      for (char byte : {'\x01', 'A', 'z', '\x80', '\xff'}) {
        std::string changed = key;
        changed[at] = byte;
        keys.push_back(changed);
      }
    }
  }
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      ASSERT_EQ(sign(compareKeys(a, b)), sign(a.compare(b))) << '"' << a << "\" vs \"" << b << '"';
    }
  }
}

// Texts of every length from 0 to 40 (word-wise and by memcmp) against
// copies and against texts that differ in one byte or in their length.
TEST(KeyOrderTest, SameTextIsByteEquality) {
  const std::string base = "OutlookSubject: Quarterly report review.";
  for (size_t length = 0; length <= base.size(); ++length) {
    const std::string text = base.substr(0, length);
    ASSERT_TRUE(sameText(text, std::string(text))) << length;
    ASSERT_FALSE(sameText(text, text + "x")) << length;
    for (size_t at = 0; at < length; ++at) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ 0x20);
      ASSERT_FALSE(sameText(text, changed)) << length << " at " << at;
    }
  }
}

TEST(SlotMapTest, KeepsItsKeysInKeyOrderWhateverTheOrderOfAdding) {
  SlotMap map{{"StartTime", "1"}, {"AppName", "x"}, {"EndTime", "2"}, {"AppName", "ignored"}};
  map["Zeta"] = "z";
  map.emplace_hint(map.begin(), "Duration", "1");  // a wrong hint is only a guess
  map.emplace_hint(map.end(), "Beta", "b");
  map.insert_or_assign("EndTime", "3");
  EXPECT_FALSE(map.emplace("StartTime", "9").second);

  std::vector<std::string> order;
  for (const auto& [key, value] : map) order.push_back(key + "=" + value);
  EXPECT_EQ(order, (std::vector<std::string>{"AppName=x", "Beta=b", "Duration=1", "EndTime=3", "StartTime=1",
                                             "Zeta=z"}));
  EXPECT_EQ(map.erase("Beta"), 1u);
  EXPECT_EQ(map.erase("Beta"), 0u);
  EXPECT_EQ(map.count("Beta"), 0u);
  EXPECT_EQ(map.at("Zeta"), "z");
  EXPECT_THROW(map.at("Missing"), std::out_of_range);
  EXPECT_EQ(map.find("Missing"), map.end());
  // An absent key differs from an empty value.
  map["Empty"];
  EXPECT_EQ(map.count("Empty"), 1u);
  EXPECT_EQ(map.at("Empty"), "");
}

}  // namespace
