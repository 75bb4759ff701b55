/*
 * Tests reading slot files into a SlotList, either by path or by following an open stream. A line
 * is taken only once its newline has arrived, and each call on a stream reads on from where the
 * last one stopped. A file that cannot be opened raises MessageError.
 */
#include <gtest/gtest.h>

#include "common/message_error.h"
#include "common/slot.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::appendFile;
using testing_support::writeFile;

class SlotFileTest : public ::testing::Test {
 protected:
  // Clears any key file set by another test, so that reading here does not depend on it.
  SlotFileTest() { Slot::setKeyFile(std::nullopt); }
};

TEST_F(SlotFileTest, FollowsGrowingFileReadingEachLineOnceAndWhole) {
  writeFile("growing.out", "|StartTime:1|EndTime:2|\n");
  std::ifstream stream("growing.out", std::ios::binary);
  SlotList list;
  Slot::readSlotFile(stream, list);
  ASSERT_EQ(list.size(), 1u);

  // The writer is half-way through a line: nothing is taken yet.
  appendFile("growing.out", "|StartTime:2|EndTime:3|AppName:Wo");
  // The half-written line stays unread, and the next call starts again at its beginning, so the
  // finished line yields AppName "Word" whole rather than in two pieces.
  Slot::readSlotFile(stream, list);
  EXPECT_EQ(list.size(), 1u);

  appendFile("growing.out", "rd|\n|StartTime:3|EndTime:4|\n");
  Slot::readSlotFile(stream, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ((**std::next(list.begin()))["AppName"], "Word");

  // A call with nothing new appended adds nothing, so no line is taken twice.
  Slot::readSlotFile(stream, list);
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(SlotFileTest, TakesUnterminatedLastLineWhenTheFileIsComplete) {
  writeFile("complete.out", "|A:1|\r\n\n<header></header>\n|B:2|");
  SlotList list;
  Slot::readSlotFile("complete.out", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(SlotMap(*list.front()), (SlotMap{{"A", "1"}}));
  EXPECT_EQ(SlotMap(*list.back()), (SlotMap{{"B", "2"}}));

  std::ifstream stream("complete.out", std::ios::binary);
  SlotList followed;
  // With true, the stream form also takes the unterminated last line, as the path form does. The
  // CRLF line, the blank line and the header line give no slot.
  Slot::readSlotFile(stream, followed, true);
  EXPECT_EQ(followed.size(), 2u);
}

TEST_F(SlotFileTest, ReportsFilesThatCannotBeRead) {
  SlotList list;
  try {
    Slot::readSlotFile("missing.out", list);
    FAIL() << "no error";
  } catch (const MessageError& e) {
    EXPECT_STREQ(e.what(), "Failed to open missing.out");
  }
  std::ifstream closed;
  EXPECT_THROW(Slot::readSlotFile(closed, list), MessageError);
  EXPECT_TRUE(list.empty());
}

}  // namespace
