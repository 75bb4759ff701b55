/*
 * Tests the trace facility by reading trace1 and trace2, the two files it alternates between. It
 * checks each line's columns and markers, level filtering, the time stamp form, the switch to the
 * other file past its size limit with a fresh version header, and the refusal to write a path
 * planted as a FIFO or symbolic link. Each test restores the level it found.
 */
#include "common/trace.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <unistd.h>

#include <iomanip>

#include "tests/common/test_folder.h"
#include "tests/support/planted_path.h"

namespace {

using testing_support::readFile;

// The two files are joined because either may be the current one.
std::string traceText() { return readFile("trace1") + readFile("trace2"); }

// The line after its time stamp: process number, tag, name, line, marker.
std::string tail(const char* tag, const char* name, int line, char marker, const std::string& message) {
  std::ostringstream out;
  // Columns: process number right-aligned in 5, tag right-aligned in 15, name left-aligned in 15,
  // line number in 5.
  out << ' ' << std::setw(5) << ::getpid() << ' ' << std::setw(15) << tag << "::" << std::left << std::setw(15) << name
      << ' ' << std::right << std::setw(5) << line << ' ' << marker << ' ' << message << '\n';
  return out.str();
}

class TraceTest : public ::testing::Test {
 protected:
  TraceTest() : level_(TraceOverall::instance().getLevel()) {}
  ~TraceTest() override { TraceOverall::instance().setLevel(level_); }
  int level_;
};

TEST_F(TraceTest, LinesCarryTheirColumnsAndTheLevelsMarker) {
  // A line is written when its level is at least the set level. So -1 lets everything through, and
  // level 3 drops the level-2 line below.
  TraceOverall::instance().setLevel(-1);
  int entryLine = 0, statementLine = 0;
  {
    entryLine = __LINE__ + 1;
    TRACE_FUNCTION("[test]", "traced");
    statementLine = __LINE__ + 1;
    TRACE(2, "milestone " << 42 << " " << true);
  }
  TraceOverall::instance().setLevel(3);
  TRACE_AS("Slot", "quiet", 2, "filtered out");
  const std::string text = traceText();
  EXPECT_NE(text.find(tail("[test]", "traced", entryLine, '{', "Entry")), std::string::npos);
  EXPECT_NE(text.find(tail("[test]", "traced", statementLine, '+', "milestone 42 1")), std::string::npos);
  // The exit line carries line number 0.
  EXPECT_NE(text.find(tail("[test]", "traced", 0, '}', "Exit")), std::string::npos);
  EXPECT_EQ(text.find("filtered out"), std::string::npos);
}

TEST_F(TraceTest, TimeStampForm) {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon is zero-based, so month 5 prints as 06.
  time.tm_year = 110;
  time.tm_mon = 5;
  time.tm_mday = 2;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  std::ostringstream out;
  writeTimeStamp(out, time);
  // The stamp adds nothing after the seconds; the two blanks come from setw(3).
  out << std::setw(3) << 1;
  EXPECT_EQ(out.str(), "2010-06-02 09:05:07  1");
}

// Past 100000 bytes the trace moves to the other file, which starts afresh
// with the version header.
TEST_F(TraceTest, FilesAlternateAndStartWithTheVersionHeader) {
  TraceOverall::instance().setLevel(2);
  const std::string filler(100, 'x');
  // 1200 lines of over 100 bytes each pass the 100000-byte limit, so the last line lands in a file
  // that was started afresh.
  for (int i = 0; i < 1200; ++i) TRACE_AS("Slot", "filler", 3, filler);
  TRACE_AS("Slot", "filler", 3, "last line");
  const std::string one = readFile("trace1"), two = readFile("trace2");
  const std::string& current = one.find("last line") != std::string::npos ? one : two;
  // The current file may overshoot the limit by at most about one line.
  ASSERT_LT(current.size(), 100000u + 200);
  EXPECT_NE(current.find(" TraceOverall::maybeSwitchFiles "), std::string::npos);
  const size_t firstLineEnd = current.find('\n');
  EXPECT_NE(current.substr(0, firstLineEnd).find(" @ version_h = $Id: common/version.h "), std::string::npos);
  EXPECT_NE(current.find(" @ trace_cc = $Id: common/trace.cc "), std::string::npos);
}

// One process a case: a trace file that may not be written stays closed
// for the rest of the process.
class TracePlantedTest : public TraceTest, public ::testing::WithParamInterface<testing_support::Planted> {};

TEST_P(TracePlantedTest, TheFileSwitchedToIsNeverWrittenThroughOrTruncated) {
  TraceOverall::instance().setLevel(-1);
  TRACE_AS("[test]", "probe", 2, "probe");
  // The file that does not hold the probe is the one the next switch opens.
  const std::string other = readFile("trace1").find("probe") != std::string::npos ? "trace2" : "trace1";
  testing_support::PlantedPath place(GetParam(), (testing_support::testFolder() / other).string(),
                                     testing_support::testFolder().string());
  // Past the 100000-byte limit of the current file: the facility switches.
  const std::string filler(1000, 'f');
  ::testing::internal::CaptureStderr();
  // 150 lines of 1000 bytes pass the 100000-byte limit, forcing the switch onto the planted path.
  for (int i = 0; i < 150; ++i) TRACE_AS("[test]", "fill", 2, filler);
  const std::string told = ::testing::internal::GetCapturedStderr();
  place.ExpectUntouched();
  // Told once, since the trace cannot say that it is missing.
  const std::string reason =
      GetParam() == testing_support::Planted::kFifo ? " is not a regular file" : " is a symbolic link";
  // The reason differs by planted kind, and the message appears only once although many lines
  // follow.
  EXPECT_EQ(told,
            std::string(program_invocation_short_name) + ": the trace cannot be written: " + other + reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(EveryPlanted, TracePlantedTest, ::testing::ValuesIn(testing_support::kEveryPlanted));

}  // namespace
