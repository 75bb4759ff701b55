#include "common/value_bound.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/slot.h"
#include "common/slot_line.h"

namespace {

const std::string kMark(kValueCutMark);

// Where a cut falls in values just over the bound: never inside a UTF-8
// character or an XML escape, and never on a value within the bound.
TEST(ValueBoundTest, CutsOnlyPastTheBoundAndThenOnACharacterAndEscapeBoundary) {
  const size_t kept = kValueBound - kMark.size();
  struct Case {
    const char* name;
    std::string value;
    std::string expected;
  } cases[] = {
      {"within the bound", std::string(kValueBound, 'a'), std::string(kValueBound, 'a')},
      {"one byte over", std::string(kValueBound + 1, 'a'), std::string(kept, 'a') + kMark},
      // a three-byte character across the cut moves it back to its start
      {"a character across the cut", std::string(kept - 1, 'a') + "\xE2\x82\xAC" + std::string(100, 'b'),
       std::string(kept - 1, 'a') + kMark},
      {"a character right before the cut", std::string(kept - 3, 'a') + "\xE2\x82\xAC" + std::string(100, 'b'),
       std::string(kept - 3, 'a') + "\xE2\x82\xAC" + kMark},
      {"an escape across the cut", std::string(kept - 2, 'a') + "&amp;" + std::string(100, 'b'),
       std::string(kept - 2, 'a') + kMark},
      {"a reference across the cut", std::string(kept - 4, 'a') + "&#x1F600;" + std::string(100, 'b'),
       std::string(kept - 4, 'a') + kMark},
      {"an escape ending at the cut", std::string(kept - 5, 'a') + "&amp;" + std::string(100, 'b'),
       std::string(kept - 5, 'a') + "&amp;" + kMark},
      {"a stray ampersand long before the cut", std::string(kept - 20, 'a') + "&" + std::string(100, 'b'),
       std::string(kept - 20, 'a') + "&" + std::string(19, 'b') + kMark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bounded = boundedValue(c.value);
    EXPECT_EQ(bounded, c.expected);
    EXPECT_LE(bounded.size(), kValueBound);
    EXPECT_EQ(boundedValue(bounded), bounded);  // a cut value is not cut again
  }
}

// Both forms the tracker and the granularizer write hold every value to the
// bound, escapes included, and read back as the writer cut it.
TEST(ValueBoundTest, BothLineFormsWriteEveryValueCut) {
  Slot::setKeyFile(std::nullopt);
  Slot slot;
  slot["StartTime"] = "100";
  slot["EndTime"] = "200";
  slot["URL"] = "https://example.com/?" + std::string(1 << 20, 'q');
  slot["WindowText"] = std::string(kValueBound, '&');  // within the bound, beyond it once escaped
  slot["AppType"] = "7";

  std::ostringstream pipe;
  pipe << slot;
  const Slot piped(pipe.str());
  EXPECT_LT(pipe.str().size(), 3 * kValueBound);
  EXPECT_EQ(piped.at("URL"), boundedValue(slot.at("URL")));
  EXPECT_EQ(piped.at("WindowText"), slot.at("WindowText"));
  EXPECT_EQ(piped.at("AppType"), "7");

  std::ostringstream xml;
  writeXml(xml, slot);
  const Slot written(xml.str());
  EXPECT_LT(xml.str().size(), 3 * kValueBound);
  EXPECT_EQ(written.at("URL"), boundedValue(slot.at("URL")));
  const std::string& title = written.at("WindowText");
  EXPECT_LE(title.size(), kValueBound);
  EXPECT_TRUE(title.ends_with("&amp;" + kMark)) << title.substr(title.size() - 20);
  EXPECT_EQ(xmlUnescape(title), std::string((kValueBound - kMark.size()) / 5, '&') + kMark);
}

}  // namespace
