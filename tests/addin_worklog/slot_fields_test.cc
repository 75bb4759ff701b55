#include "addin/worklog/slot_fields.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/slot.h"
#include "common/value_bound.h"

// What the granularizer writes, the import reads back unchanged.
TEST(SlotFieldsTest, ReadsBackWhatTheGranularizerWrites) {
  const std::string awkward[] = {"Q&A <draft> \"1\" 'x'", "a]]>b", std::string("ctl\x01\x7f", 5), "&amp; stays &amp;",
                                 "caf\xc3\xa9"};
  for (const auto& value : awkward) {
    SCOPED_TRACE(value);
    Slot slot;
    slot["StartTime"] = "32400";
    slot["EndTime"] = "32700";
    slot["WindowText"] = value;
    std::ostringstream out;
    writeXml(out, slot);
    std::string line = out.str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    auto fields = SlotFields::Read(line);
    ASSERT_TRUE(fields.has_value()) << line;
    EXPECT_EQ(fields->Text("WindowText"), value);
    EXPECT_EQ(fields->Text("StartTime"), "32400");
  }
}

TEST(SlotFieldsTest, MissingKeysReadNoneAndARepeatedKeyKeepsItsFirstValue) {
  auto fields = SlotFields::Read("<slot><StartTime>1</StartTime><AppName>A</AppName><AppName>B</AppName></slot>");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->Text("AppName"), "A");
  EXPECT_EQ(fields->Text("URL"), "None");
  EXPECT_FALSE(fields->Has("URL"));
  // Entities and numeric references are decoded; a stray "&" stays.
  auto decoded = SlotFields::Read("<slot><WindowText>a &lt;b&gt; &#65;&#x42; & c</WindowText></slot>\r");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->Text("WindowText"), "a <b> AB & c");
}

TEST(SlotFieldsTest, LinesWithoutACompleteSlotAreNotRead) {
  for (const char* line : {"", "<header></header>", "garbage", "<slot></slot>",
                           "<slot><StartTime>1</StartTime><EndTime>300</EndTime><AppName>Wo",
                           "<slot><StartTime>1</StartTime><EndTime>3"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(SlotFields::Read(line).has_value());
  }
}

// A file written from two offsets at once: a run of NUL bytes, or what is
// left of a line written over, before a slot; two slots on one line.
TEST(SlotFieldsTest, LinesThatAreNotOneWholeSlotAreNotRead) {
  const std::string slot = "<slot><StartTime>36000</StartTime><EndTime>36300</EndTime><AppType>2</AppType></slot>";
  for (const std::string& line : {std::string(3, '\0') + slot, "</WordDocName></slot>" + slot, " " + slot,
                                  std::string("<AppType>2</AppType></slot>"), slot + slot, slot + "</slot>",
                                  std::string("<slot><StartTime>1</StartTime><slot><EndTime>3</EndTime></slot>")}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(SlotFields::Read(line).has_value());
  }
  EXPECT_TRUE(SlotFields::Read(slot + "\r\n").has_value());
}

// A line of an older file, written before values had a bound, reads as the
// granularizer writes the same slot now: each long value cut alike, the
// rest of the line as it stands, whatever its shape.
TEST(SlotFieldsTest, LongValuesOfAnOlderLineAreCutAsTheGranularizerCutsThem) {
  Slot slot;
  slot["StartTime"] = "32400";
  slot["EndTime"] = "32700";
  slot["URL"] = "https://example.com/?" + std::string(3 * kValueBound, 'q');
  slot["WindowText"] = std::string(kValueBound, '<');  // escaped, beyond the bound
  slot["AppType"] = "6";
  std::ostringstream now;
  writeXml(now, slot);
  const std::string line_now = now.str().substr(0, now.str().size() - 1);

  std::string older = "<slot><StartTime>32400</StartTime><EndTime>32700</EndTime><AppType>6</AppType><URL>" + slot["URL"] +
                      "</URL><WindowText>";
  for (char c : slot["WindowText"]) older += c == '<' ? "&lt;" : std::string(1, c);
  older += "</WindowText></slot>";
  EXPECT_EQ(SlotFields::Bounded(older), line_now);
  EXPECT_EQ(SlotFields::Bounded(line_now), line_now);

  // Not one whole slot: cut alike, and still refused by the reader.
  const std::string two = older + "<slot><A>" + std::string(2 * kValueBound, 'a') + "</A></slot>";
  const std::string cut_two = SlotFields::Bounded(two);
  EXPECT_EQ(cut_two, line_now + "<slot><A>" + boundedValue(std::string(2 * kValueBound, 'a')) + "</A></slot>");
  EXPECT_FALSE(SlotFields::Read(cut_two).has_value());
  const std::string unslotted(3 * kValueBound, 'x');
  EXPECT_EQ(SlotFields::Bounded(unslotted), unslotted);
}
