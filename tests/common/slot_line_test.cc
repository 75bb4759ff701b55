/*
 * Tests parsing of one line in pipe or XML form into a SlotMap, the choice of value when a key
 * repeats, and xmlUnescape. The line reader leaves entities in place, so a caller that wants plain
 * values unescapes them itself.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/slot.h"
#include "common/slot_line.h"
#include "tests/common/test_folder.h"

namespace {

// Parses one line into a fresh map under the given rule for repeated keys.
SlotMap read(std::string_view line, RepeatedKey repeated) {
  SlotMap slot;
  readSlotLine(line, slot, repeated);
  return slot;
}

TEST(SlotLineTest, RepeatedKeyKeepsTheValueTheCallerChose) {
  struct Case {
    const char* line;
    SlotMap later;
    SlotMap first;
  };
  // Several slot elements on one line fill a single map, so B, which appears in only one of them,
  // is kept under either rule. Values are trimmed of blanks, so " 1 " gives "1".
  const Case cases[] = {
      {"|A:1|B:x|A:2|", {{"A", "2"}, {"B", "x"}}, {{"A", "1"}, {"B", "x"}}},
      {"|A: 1 |A:|", {{"A", ""}}, {{"A", "1"}}},
      {"<slot><A>1</A><A>2</A></slot>", {{"A", "2"}}, {{"A", "1"}}},
      {"<slot><A>1</A></slot><slot><A>2</A><B>3</B></slot>", {{"A", "2"}, {"B", "3"}}, {{"A", "1"}, {"B", "3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(read(c.line, RepeatedKey::kKeepLater), c.later);
    EXPECT_EQ(read(c.line, RepeatedKey::kKeepFirst), c.first);
  }
}

TEST(SlotLineTest, SlotOfALineKeepsTheLaterValue) {
  // A Slot built from text follows the kKeepLater rule.
  EXPECT_EQ(SlotMap(Slot("|A:1|A:2|")), read("|A:1|A:2|", RepeatedKey::kKeepLater));
}

TEST(SlotLineTest, UnescapesEntitiesAndReferencesAndLeavesTheRestAsItStands) {
  struct Case {
    std::string_view escaped;
    std::string_view value;
  };
  // Decoded, each only once: the five named entities, and decimal or hex references with x or X
  // and any leading zeros. Left as they stand: unknown or miscased names, a missing semicolon, and
  // references that are empty, malformed, zero, a surrogate, past the last code point or
  // overflowing.
  const Case cases[] = {
      {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;", "a & b <c> \"d\" 'e'"},
      {"&amp;amp;", "&amp;"},  // decoded once
      {"&#65;&#x42;&#X43;&#0000068;", "ABCD"},
      {"&#xe9;&#8364;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Tom & Jerry", "Tom & Jerry"},
      {"&&amp;", "&&"},
      {"a&b;c", "a&b;c"},
      {"&AMP; &nbsp; &amp", "&AMP; &nbsp; &amp"},
      {"&#; &#x; &#12a; &#xg; &#0; &#xD800; &#x110000; &#99999999999;",
       "&#; &#x; &#12a; &#xg; &#0; &#xD800; &#x110000; &#99999999999;"},
      {"]]> \x01\t\r > \" '", "]]> \x01\t\r > \" '"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(xmlUnescape(c.escaped), c.value);
  }
}

TEST(SlotLineTest, XmlValuesReadBackUnescapedAsTheyWereWritten) {
  Slot::setKeyFile(std::nullopt);
  const Slot written = testing_support::slotOf({
      {"StartTime", "100"},
      {"EndTime", "160"},
      {"Title", "Q&A <draft> \"v2\" it's"},
      {"Entities", "&amp; &lt; &#65; &bogus; & ;"},
      {"Markup", "]]> </Title> <slot>"},
      {"Controls", "\x01\x1f\t\r"},
      {"Accents", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"Empty", ""},
  });
  std::ostringstream line;
  writeXml(line, written);
  std::string text = line.str();
  // writeXml ends the line with a newline, which readSlotLine is not given.
  ASSERT_EQ(text.back(), '\n');
  text.pop_back();

  SlotMap read;
  readSlotLine(text, read, RepeatedKey::kKeepFirst);
  // Values come back still escaped; unescaping each must restore controls, markup and entity-like
  // text exactly as they were written.
  for (auto& [key, value] : read) value = xmlUnescape(value);
  EXPECT_EQ(read, SlotMap(written));
}

}  // namespace
