/*
 * Checks the script line parser. ParseLine splits a line into a command id, positional args and
 * name=value options, and handles quoting, escapes, comments and the leading '!' that marks an
 * expected failure. The later and at commands wrap a second, deferred command. Bad lines must
 * throw ScriptError carrying the line number passed in. ParseScript must stop at the first bad
 * line, counting lines from the start of the stream with blank and comment lines included.
 */
#include "platform/host/script_parser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/host/script_error.h"

namespace platform::host {
namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// One accepted line and what it must parse to. Options are kept as ordered pairs in the order they
// appear, and expect_failure is true only for lines starting with '!'.
struct GoodLine {
  std::string line;
  CommandId id;
  std::vector<std::string> args;
  Options options;
  bool expect_failure = false;
};

TEST(ScriptParserTest, ReadsGoodLines) {
  using enum CommandId;
  // Runs of spaces and tabs separate words, and trailing blanks are dropped. Single quotes keep
  // backslashes literally, while double quotes decode \r, \n, \t, \x41 and \". A '#' starts a
  // comment only as a word of its own, so a#b stays one argument. Adjacent quoted and bare pieces
  // join into one word, so pre"fix"'ed' gives prefixed. A trailing \r is ignored, and UTF-8 bytes
  // pass through untouched.
  const GoodLine cases[] = {
      {"explorer open", kExplorerOpen, {}, {}},
      {"  explorer   open\tCalendar  ", kExplorerOpen, {"Calendar"}, {}},
      {"dump '\\\\Personal Folders\\Calendar'", kDump, {"\\\\Personal Folders\\Calendar"}, {}},
      {"click \"&Tallyvane\" window=explorer:2", kClick, {"&Tallyvane"}, {{"window", "explorer:2"}}},
      {"mail deliver subject=\"a\\r\\nb | c\" from=ann@example.com", kMailDeliver, {},
       {{"subject", "a\r\nb | c"}, {"from", "ann@example.com"}}},
      {"! explorer view \"No such view\"", kExplorerView, {"No such view"}, {}, true},
      {"dump Calendar # the work log", kDump, {"Calendar"}, {}},
      {"dump a#b", kDump, {"a#b"}, {}},
      {"dump pre\"fix\"'ed'", kDump, {"prefixed"}, {}},
      {"dump \"\\x41\\t\\\"\\\\\"", kDump, {"A\t\"\\"}, {}},
      // Quoted text is never an option or a command name.
      {"dump \"a=b\"", kDump, {"a=b"}, {}},
      {"dump \"\"", kDump, {""}, {}},
      {"fail clear", kFailClear, {}, {}},
      {"fail AppointmentItem Save times=2", kFail, {"AppointmentItem", "Save"}, {{"times", "2"}}},
      {"pump\r", kPump, {}, {}},
      {"answer yes no cancel", kAnswer, {"yes", "no", "cancel"}, {}},
      {"item set Review Project Acme type=text", kItemSet, {"Review", "Project", "Acme"}, {{"type", "text"}}},
      {"dump Caf\xC3\xA9", kDump, {"Caf\xC3\xA9"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto command = ParseLine(c.line, 7);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->id(), c.id);
    EXPECT_EQ(command->args, c.args);
    EXPECT_EQ(command->options, c.options);
    EXPECT_EQ(command->expect_failure, c.expect_failure);
    EXPECT_EQ(command->line, 7);
  }
}

TEST(ScriptParserTest, SkipsBlankAndCommentLines) {
  // Empty, whitespace-only, comment-only and lone carriage-return lines give no command rather
  // than an error. ParseScript can therefore skip them while still counting them.
  for (const char* line : {"", "   ", "\t", "# just a note", "   #indented note", "\r"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseLine(line, 1).has_value());
  }
}

TEST(ScriptParserTest, LaterAndAtHoldTheRestOfTheLine) {
  auto later = ParseLine("! later explorer select A \"B C\"", 3);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->id(), CommandId::kLater);
  // The queued command is the one that runs, so it carries the expectation.
  EXPECT_FALSE(later->expect_failure);
  ASSERT_NE(later->deferred, nullptr);
  EXPECT_EQ(later->deferred->id(), CommandId::kExplorerSelect);
  EXPECT_EQ(later->deferred->args, (std::vector<std::string>{"A", "B C"}));
  EXPECT_TRUE(later->deferred->expect_failure);
  EXPECT_EQ(later->deferred->line, 3);

  // at takes exactly two words before its held command. Here ProgressBarForm and 3 stay as at's
  // args, and dialog click LoadCancel becomes the deferred command.
  auto at = ParseLine("at ProgressBarForm 3 dialog click LoadCancel", 4);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->args, (std::vector<std::string>{"ProgressBarForm", "3"}));
  ASSERT_NE(at->deferred, nullptr);
  EXPECT_EQ(at->deferred->id(), CommandId::kDialogClick);
  EXPECT_EQ(at->deferred->args, (std::vector<std::string>{"LoadCancel"}));
}

TEST(ScriptParserTest, RejectsBadLinesWithAReason) {
  // Only a fragment of each message is checked with find, so the wording around it may change. A
  // quoted first word or a name=value first word is not a command name. \x00 and raw control bytes
  // are refused, including an embedded NUL built with an explicit length. later may not hold
  // later, directly or inside at, and the held command is checked like any other line.
  const std::pair<std::string, std::string> cases[] = {
      {"frobnicate", "unknown command \"frobnicate\""},
      {"explorer flip", "unknown command \"explorer flip\""},
      {"\"pump\"", "must start with a command name"},
      {"subject=x", "must start with a command name"},
      {"!", "must be followed by a command"},
      {"dump", "dump takes 1 argument, got 0"},
      {"dump a b", "dump takes 1 argument, got 2"},
      {"answer", "at least 1 argument"},
      {"dialog tick", "1 to 2 arguments"},
      {"click X colour=red", "click has no option \"colour\""},
      {"click X window=a window=b", "option \"window\" given twice"},
      {"dump \"abc", "unterminated \" quote"},
      {"dump \"abc\\", "unterminated \" quote"},
      {"dump 'abc", "unterminated ' quote"},
      {"dump \"\\q\"", "unknown escape \\q"},
      {"dump \"\\x4\"", "two hexadecimal digits"},
      {"dump \"\\x00\"", "\\x00 is not allowed"},
      {std::string("dump a\x01", 7) + "b", "control character 0x01"},
      {std::string("dump a\0b", 8), "control character 0x00"},
      {"later", "later needs a command to hold"},
      {"later later pump", "later cannot hold another later"},
      {"at ProgressBarForm 2 later pump", "at cannot hold another later"},
      {"at ProgressBarForm", "at needs 2 arguments before its command"},
      {"at ProgressBarForm k=3 pump", "at needs 2 arguments before its command"},
      {"at ProgressBarForm 3", "at needs a command to hold"},
      {"later frob", "unknown command \"frob\""},
      {"later dump", "dump takes 1 argument"},
  };
  for (const auto& [line, reason] : cases) {
    SCOPED_TRACE(line);
    try {
      ParseLine(line, 12);
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      // ParseLine stamps the error with the number it was given, 12, whatever the fault.
      EXPECT_EQ(e.Line(), 12);
      EXPECT_NE(e.Message().find(reason), std::string::npos) << e.Message();
    }
  }
}

TEST(ScriptParserTest, AScriptStopsAtItsFirstBadLineNamingIt) {
  std::istringstream good("# setup\n\npump\r\nexplorer open\n");
  auto commands = ParseScript(good);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[1].line, 4);

  std::istringstream bad("pump\n# note\n\nfrob\npump\n");
  try {
    ParseScript(bad);
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.Line(), 4);
    EXPECT_EQ(std::string(e.what()).rfind("line 4: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace platform::host
