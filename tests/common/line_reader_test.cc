/*
 * Checks forEachLine, which hands each line of a stream to a callback without its line feed and
 * returns how many bytes it handed, counted from where the stream stood.
 */
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* text;
  bool takeUnterminatedLine;
  std::vector<std::string> lines;
  // The bytes of every handed line with its line feed, plus an unterminated tail only when it is
  // taken: "ab\r\ncd" gives 6 when taken and 4 when not.
  std::streamoff handed;
};

// An 8-byte buffer splits lines across reads and must grow for the long one;
// the full-size buffer reads each text at once.
TEST(ForEachLineTest, HandsEveryLineWholeWhateverTheBufferSize) {
  // A carriage return stays in its line, and without the flag a text with no line feed hands
  // nothing.
  const Case cases[] = {
      {"", true, {}, 0},
      {"\n", true, {""}, 1},
      {"ab\n\ncd\n", false, {"ab", "", "cd"}, 7},
      {"ab\r\ncd", true, {"ab\r", "cd"}, 6},
      {"ab\r\ncd", false, {"ab\r"}, 4},
      {"a line longer than two buffers\nx", true, {"a line longer than two buffers", "x"}, 32},
      {"1234567\n1234567\n", true, {"1234567", "1234567"}, 16},
      {"no line feed at all", false, {}, 0},
  };
  // At 8 bytes, "1234567\n" fills the buffer exactly, and the 30-character line makes it grow.
  for (const size_t bufferSize : {size_t{8}, kLineBufferSize}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << '"' << c.text << "\" buffer " << bufferSize);
      std::istringstream stream(c.text);
      std::vector<std::string> lines;
      const std::streamoff handed = forEachLine(
          stream, c.takeUnterminatedLine, [&lines](std::string_view line) { lines.emplace_back(line); }, bufferSize);
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(handed, c.handed);
    }
  }
}

TEST(ForEachLineTest, StartsAtTheStreamsPosition) {
  std::istringstream stream("skipped\nread\n");
  // Skips "skipped\n", 8 bytes; the 5 returned count only "read\n", so the count starts at the
  // stream's position.
  stream.seekg(8);
  std::vector<std::string> lines;
  EXPECT_EQ(forEachLine(stream, false, [&lines](std::string_view line) { lines.emplace_back(line); }), 5);
  EXPECT_EQ(lines, std::vector<std::string>{"read"});
}

}  // namespace
