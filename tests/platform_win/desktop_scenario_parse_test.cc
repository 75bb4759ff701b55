// Scenario files: lines that must parse, and lines that must be refused.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/win/sim/scenario.h"

namespace {

using namespace platform::win::sim;
using namespace platform::win::sim::scenario;

// mktime reads the fields as local time, and tm_isdst -1 lets it decide daylight saving itself;
// the step times are compared with this, so the parser reads times as local too.
int64_t Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

// Parses "day 2024-03-11" followed by `line`.
ParseResult One(const std::string& line) { return Parse("day 2024-03-11\n" + line + "\n"); }

TEST(ScenarioParse, GoodLines) {
  struct Case {
    const char* line;
    size_t action_index;  // which alternative of Action
  };
  // action_index is the alternative's position in Action: window 0, close 1, foreground 2, cursor
  // 3, process 4, version 5, dde 6, type, move and click all 7, idle 8, menu 9, power 10, tray 11,
  // clock 12.
  const Case cases[] = {
      {"09:00:00 window 0x1001 class=OpusApp title=\"Report.doc - Word\" pid=1200 tid=1201 rect=0,0,800,600", 0},
      {"09:00:00 window 0x1002 parent=0x1001 class=Edit text=\"http://a/\" rect=none hung=yes", 0},
      {"09:00:00 close 0x1001", 1},
      {"09:00:00 foreground none", 2},
      {"09:00:00 cursor 10 -20", 3},
      {"09:00:00 process 1200 path=\"C:\\\\Program Files\\\\Office\\\\WINWORD.EXE\" cannot-open=no", 4},
      {"09:00:00 version \"C:\\\\x.exe\" translations=0409:04B0,0407:04e4", 5},
      {"09:00:00 version \"C:\\\\x.exe\" table=040904B0 FileDescription=\"Word\" ProductName=\"\"", 5},
      {"09:00:00 version C:\\\\x.exe none", 5},
      {"09:00:00 dde firefox WWW_GetWindowInfo 0xFFFFFFFF \"\\\"http://a/\\\",\\\"T\\\",\\\"\\\"\"", 6},
      {"09:00:00 dde firefox WWW_GetWindowInfo 0xFFFFFFFF silent", 6},
      {"09:00:00 dde firefox WWW_GetWindowInfo off", 6},
      {"09:00:00 type 40", 7},
      {"09:00:00 move 10 300 200", 7},
      {"09:00:00 click 2", 7},
      {"09:00:00 idle", 8},
      {"09:00:00 menu choose 101", 9},
      {"09:00:00 menu choose \"Exit\"", 9},
      {"09:00:00 power resume-critical", 10},
      {"09:00:00 power 18", 10},
      {"09:00:00 tray rclick", 11},
      {"09:00:00 clock 2024-03-12 08:00:00", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = One(c.line);
    // errors[0] is read only when the assertion fails, and a failed parse has at least one error.
    ASSERT_TRUE(r.ok()) << r.errors[0].message;
    ASSERT_EQ(r.scenario.steps.size(), 1u);
    EXPECT_EQ(r.scenario.steps[0].action.index(), c.action_index);
    EXPECT_EQ(r.scenario.steps[0].at, Local(2024, 3, 11, 9, 0, 0));
    EXPECT_EQ(r.scenario.steps[0].line, 2);
  }
}

TEST(ScenarioParse, ValuesAreReadAsWritten) {
  // The comment line and the blank line count toward line numbers but yield no steps, so nine
  // lines give five steps.
  ParseResult r = Parse(
      "# a comment\n"
      "day 2024-03-11\n"
      "\n"
      "23:59:59 window 0x1001 title=\"A \\\"quoted\\\" title\" rect=1,2,3,4\n"
      "day 2024-03-12\n"
      "00:00:01 dde firefox WWW_GetWindowInfo 0xFFFFFFFF \"silent\"\n"
      "00:00:02 menu choose \"42\"\n"
      "00:00:03 clock 00:00:00\n"
      "00:00:00 version x.exe table=040704E4 ProductName=Word\n");
  ASSERT_TRUE(r.ok()) << r.errors[0].message;
  ASSERT_EQ(r.scenario.steps.size(), 5u);
  const auto& w = std::get<WindowStep>(r.scenario.steps[0].action);
  // Inside quotes, a backslash and a quote become a plain quote.
  EXPECT_EQ(*w.title, "A \"quoted\" title");
  // rect=1,2,3,4 gives bottom 4, read through the two layers of w.rect.
  EXPECT_EQ((*w.rect)->bottom, 4);
  EXPECT_EQ(r.scenario.steps[1].at, Local(2024, 3, 12, 0, 0, 1)) << "the day line moves the date on";
  const auto& d = std::get<DdeStep>(r.scenario.steps[1].action);
  EXPECT_FALSE(d.server.silent) << "a quoted \"silent\" is a reply text";
  EXPECT_EQ(d.server.reply, "silent");
  const auto& m = std::get<MenuStep>(r.scenario.steps[2].action);
  EXPECT_FALSE(m.choice.by_id) << "a quoted number is an item text";
  // A clock step with no date keeps the current day, 2024-03-12.
  EXPECT_EQ(std::get<ClockStep>(r.scenario.steps[3].action).to, Local(2024, 3, 12, 0, 0, 0));
  // The step at 00:00:00 is accepted after one at 00:00:03, because the clock step set the time
  // back to midnight.
  EXPECT_EQ(r.scenario.steps[4].at, Local(2024, 3, 12, 0, 0, 0)) << "after a jump back, times follow the new clock";
}

TEST(ScenarioParse, BadLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"9:61:00 idle", "bad time"},
      {"09:00:00", "needs a step"},
      {"09:00:00 dance", "unknown step"},
      {"09:00:00 window 0", "bad window handle"},
      {"09:00:00 window 0x100000000", "bad window handle"},
      {"09:00:00 window 0x1001 colour=red", "unknown field 'colour'"},
      {"09:00:00 window 0x1001 title=a title=b", "given twice"},
      {"09:00:00 window 0x1001 rect=1,2,3", "bad rectangle"},
      {"09:00:00 window 0x1001 hung=maybe", "bad yes/no"},
      {"09:00:00 window 0x1001 parent=0x1001", "own parent"},
      {"09:00:00 window 0x1001 title=\"unterminated", "unterminated quote"},
      {"09:00:00 window 0x1001 title=\"bad \\q escape\"", "unknown escape"},
      {"09:00:00 window 0x1001 title=a\"b", "quote inside"},
      {"09:00:00 process 1200", "needs path="},
      {"09:00:00 process 0 path=x", "bad pid"},
      {"09:00:00 version x.exe translations=0409-04B0", "bad translation"},
      {"09:00:00 version x.exe table=0409 FileDescription=x", "bad table"},
      {"09:00:00 version x.exe table=040904B0", "needs NAME=VALUE"},
      {"09:00:00 dde firefox WWW_GetWindowInfo 0xFFFFFFFF unquoted", "usage: dde"},
      {"09:00:00 type 0", "bad count"},
      {"09:00:00 type 99999999999999999999", "bad count"},
      {"09:00:00 move 3 10", "usage: move"},
      {"09:00:00 menu pick 4", "usage: menu"},
      {"09:00:00 power sideways", "bad power code"},
      {"09:00:00 tray wave", "usage: tray"},
      {"09:00:00 clock 2024-02-30 00:00:00", "no such date"},
      {"08:59:59 idle", "time goes back"},
      {"\x01\xff\xfe garbage", "bad time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParseResult r = Parse(std::string("day 2024-03-11\n09:00:00 idle\n") + c.line + "\n");
    // Exactly one error: the two good lines before it add none.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 3);
    EXPECT_NE(r.errors[0].message.find(c.message), std::string::npos) << r.errors[0].message;
  }
  // A step with no day line before it gets exactly this message.
  EXPECT_EQ(Parse("09:00:00 idle\n").errors.at(0).message,
            "a 'day YYYY-MM-DD' line must come before the first step");
}

// A scenario that cannot be read is not an empty scenario: a folder named by
// mistake would otherwise play nothing and succeed.
TEST(DesktopScenarioParse, AFileThatCannotBeReadFailsWithTheReason) {
  struct Case {
    std::string path;
    const char* reason;
  };
  // TempDir names a folder that exists, so only the directory case is tested there.
  const Case cases[] = {
      {"/no/such/scenario.txt", "No such file or directory"},
      {::testing::TempDir(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The error message carries the system's reason text, which the test looks for as a substring.
    ParseResult r = ParseFile(c.path);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors.at(0).message.find(c.reason), std::string::npos) << r.errors[0].message;
  }
}

}  // namespace
