/*
 * Tests a Slot's text forms and its numeric accessors. It covers reading pipe and XML lines, and
 * writing both forms with StartTime and EndTime first and Idle left out. It also covers the number
 * setters, the time and duration getters with their errors, clipping to an interval and the
 * laterFirst ordering. Each test starts with no key file set.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/message_error.h"
#include "common/slot.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::slotOf;

class SlotTextTest : public ::testing::Test {
 protected:
  SlotTextTest() { Slot::setKeyFile(std::nullopt); }
};

TEST_F(SlotTextTest, ReadsLinesOfBothForms) {
  struct Case {
    const char* line;
    SlotMap expected;
  };
  // In pipe form a pair needs its closing bar, the key ends at the first colon so later colons
  // stay in the value, and a key may contain a bar. In XML form element bodies are taken raw, a
  // name ends at its first non-alphanumeric character, and an unclosed element gives nothing.
  const Case cases[] = {
      {"|StartTime: 100 |EndTime:200|", {{"StartTime", "100"}, {"EndTime", "200"}}},
      {"|A:1|B:2", {{"A", "1"}}},  // unterminated last pair dropped
      {"|A:1|B", {{"A", "1"}}},
      {"|A:|", {{"A", ""}}},
      {"|A:   |", {{"A", ""}}},
      {"|A:\tx |", {{"A", "\tx"}}},  // only blanks are trimmed
      {"junk|A:x:y|", {{"A", "x:y"}}},
      {"|A|B:2|", {{"A|B", "2"}}},
      {"|A:1|A:2|", {{"A", "2"}}},
      {"|A:1|\r", {{"A", "1"}}},
      {"|A:", {}},
      {"", {}},
      {"no markup at all", {}},
      {"<header></header>", {}},
      {"<slot><A>x &amp; y</A><B>1</B></slot>", {{"A", "x &amp; y"}, {"B", "1"}}},
      {"<slot><A>1</A></slot><slot><A>2</A></slot>", {{"A", "2"}}},
      {"<slot><A><b>bold</b></A></slot>", {{"A", "<b>bold</b>"}}},
      {"<slot><Out_x>v</Out_x></slot>", {{"Out", "v"}}},  // names are letters and digits
      {"<slot><A>open", {}},
      {"x<slot><A>1</A>|B:2|</slot>", {{"A", "1"}}},  // the first marker picks the form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SlotMap(Slot(c.line)), c.expected);
  }
}

TEST_F(SlotTextTest, WritesPipeFormTimesFirstAndInternalKeysLeftOut) {
  struct Case {
    Slot slot;
    const char* expected;
  };
  // After the two times, keys follow key order and Idle is dropped. A bar or newline in a value
  // becomes a blank, while & and < are written unescaped.
  const Case cases[] = {
      {Slot(), "|"},
      {slotOf({{"AppName", "x"}, {"EndTime", "2"}, {"StartTime", "1"}, {"Idle", "Y"}}),
       "|StartTime:1|EndTime:2|AppName:x|"},
      {slotOf({{"WindowText", "a|b\nc"}, {"K", "p&<q"}}), "|K:p&<q|WindowText:a b c|"},
      {slotOf({{"Z", "1"}, {"EndTime", "2"}}), "|EndTime:2|Z:1|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::ostringstream out;
    out << c.slot;
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST_F(SlotTextTest, PipeFormReadsBackExceptBlanksAtTheEnds) {
  // The bar in the title becomes a blank on writing, and the reader trims the outer blanks, so "
  // a|b " reads back as "a b".
  Slot slot = slotOf({{"StartTime", "5"}, {"Title", " a|b "}, {"Empty", ""}});
  std::ostringstream out;
  out << slot;
  EXPECT_EQ(SlotMap(Slot(out.str())), (SlotMap{{"StartTime", "5"}, {"Title", "a b"}, {"Empty", ""}}));
}

TEST_F(SlotTextTest, WritesListLineByLine) {
  SlotList list{testing_support::ptrOf({{"A", "1"}}), testing_support::ptrOf({{"B", "2"}})};
  std::ostringstream out;
  out << list;
  EXPECT_EQ(out.str(), "|A:1|\n|B:2|\n");
}

TEST_F(SlotTextTest, WritesXmlFormWithExtraElementAfterTheTimes) {
  Slot slot = slotOf({{"AppName", "a&b<c>\"'"}, {"Detail", "x"}, {"EndTime", "600"}, {"StartTime", "300"},
                      {"Idle", "N"}});
  std::ostringstream plain, extra;
  writeXml(plain, slot);
  const SlotExtraPair detail("Detail", "1");
  // The extra pair goes straight after the times even though the slot has its own Detail, which is
  // still written in its place. Only & and < are escaped, and Idle is left out.
  writeXml(extra, slot, &detail);
  EXPECT_EQ(plain.str(),
            "<slot><StartTime>300</StartTime><EndTime>600</EndTime><AppName>a&amp;b&lt;c>\"'</AppName>"
            "<Detail>x</Detail></slot>\n");
  EXPECT_EQ(extra.str(),
            "<slot><StartTime>300</StartTime><EndTime>600</EndTime><Detail>1</Detail>"
            "<AppName>a&amp;b&lt;c>\"'</AppName><Detail>x</Detail></slot>\n");
}

TEST_F(SlotTextTest, NumberSetters) {
  Slot slot;
  slot.setHexNumber("a", 255);
  slot.setHexNumber("b", 0);
  // Hex numbers are written from 32 bits, so -1 gives ffffffff, while setNumber keeps 64 bits, so
  // 1 << 40 gives 1099511627776.
  slot.setHexNumber("c", -1);
  slot.setNumber("d", -7);
  slot.setNumber("e", int64_t{1} << 40);
  EXPECT_EQ(SlotMap(slot), (SlotMap{{"a", "ff"}, {"b", "0"}, {"c", "ffffffff"}, {"d", "-7"}, {"e", "1099511627776"}}));
}

TEST_F(SlotTextTest, TimesAndDuration) {
  // A Duration key wins over the times: 9 - 1 would be 8, yet -5 is returned. Without it, an end
  // before the start gives 0.
  EXPECT_EQ(slotOf({{"Duration", "-5"}, {"StartTime", "1"}, {"EndTime", "9"}}).getDuration(), -5);
  EXPECT_EQ(slotOf({{"StartTime", "200"}, {"EndTime", "100"}}).getDuration(), 0);
  // Times are read from leading digits after blanks and a sign, so " +12abc" gives 12, and too
  // many digits saturate at INT64_MAX.
  EXPECT_EQ(slotOf({{"StartTime", " +12abc"}, {"EndTime", "x"}}).getStartTime(), 12);
  EXPECT_EQ(slotOf({{"StartTime", "99999999999999999999"}}).getStartTime(), INT64_MAX);
  try {
    slotOf({{"EndTime", "1"}}).getDuration();
    FAIL() << "no error";
  } catch (const MessageError& e) {
    EXPECT_STREQ(e.what(), "Failed to find StartTime for slot");
  }
  EXPECT_THROW(slotOf({{"StartTime", "1"}}).getEndTime(), MessageError);
}

TEST_F(SlotTextTest, ClipToInterval) {
  struct Case {
    Slot slot;
    const char* duration;
  };
  // The times become the interval's ends, and Duration is the overlap. For example, 250..400 in
  // 300..600 gives 400 - 300 = 100, and a slot ending before the interval gives 200 - 300 = -100.
  // A slot starting after it, or lacking EndTime, gives 0.
  const Case cases[] = {
      {slotOf({{"StartTime", "250"}, {"EndTime", "400"}}), "100"},
      {slotOf({{"StartTime", "350"}, {"EndTime", "700"}}), "250"},
      {slotOf({{"StartTime", "100"}, {"EndTime", "200"}}), "-100"},  // ends before the interval
      {slotOf({{"StartTime", "700"}, {"EndTime", "800"}}), "0"},
      {slotOf({{"StartTime", "250"}}), "0"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.duration);
    c.slot.clip(300, 600);
    EXPECT_EQ(c.slot["StartTime"], "300");
    EXPECT_EQ(c.slot["EndTime"], "600");
    EXPECT_EQ(c.slot["Duration"], c.duration);
  }
}

TEST_F(SlotTextTest, LaterFirstOrdersByStartThenDuration) {
  EXPECT_TRUE(laterFirst(slotOf({{"StartTime", "500"}}), slotOf({{"StartTime", "400"}})));
  EXPECT_FALSE(laterFirst(slotOf({{"StartTime", "400"}}), slotOf({{"StartTime", "500"}})));
  Slot longer = slotOf({{"StartTime", "0"}, {"Duration", "30"}});
  Slot shorter = slotOf({{"StartTime", "0"}, {"Duration", "10"}});
  // At equal starts the longer Duration comes first. A slot never comes before itself, and one
  // without StartTime throws.
  EXPECT_TRUE(laterFirst(longer, shorter));
  EXPECT_FALSE(laterFirst(shorter, longer));
  EXPECT_FALSE(laterFirst(longer, longer));
  EXPECT_THROW(laterFirst(Slot(), longer), MessageError);
}

}  // namespace
