// The small text forms the tracker reads or writes: its command line, the
// project list, the browser's DDE reply, the data-page address and window
// paths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tracker/command_line.h"
#include "tracker/data_page_address.h"
#include "tracker/dde_reply.h"
#include "tracker/project_list.h"
#include "tracker/window_path_step.h"

namespace tracker {
namespace {

// Copies the argc entries of argv into strings, so that a whole split compares with one EXPECT_EQ.
// The null that must follow them at argv[argc] is checked on its own.
std::vector<std::string> entriesOf(const ArgumentVector& args) {
  return std::vector<std::string>(args.argv, args.argv + args.argc);
}

// The cases show that each single space, tab or carriage return separates two entries. So "-v  3"
// gives an empty entry between its two words, a trailing space gives an empty last entry, and an
// empty line gives one empty entry after the program name. Quotes stay inside the entries they
// touch, and bytes above 127 pass through unchanged. A quit request is seen only for an entry that
// is exactly "-q": "-qx" is not one.
TEST(CommandLine, OneSeparatorBetweenEntriesAndNoQuoting) {
  struct Case {
    std::string line;
    std::vector<std::string> entries;
    bool quit;
  } cases[] = {
      {"", {"tlwatch.exe", ""}, false},
      {"-v  3", {"tlwatch.exe", "-v", "", "3"}, false},
      {"-v 3 ", {"tlwatch.exe", "-v", "3", ""}, false},
      {"-k -q", {"tlwatch.exe", "-k", "-q"}, true},
      {"-qx", {"tlwatch.exe", "-qx"}, false},
      {"-k \"my keys\"", {"tlwatch.exe", "-k", "\"my", "keys\""}, false},
      {"a\tb\rc", {"tlwatch.exe", "a", "b", "c"}, false},
      {"\xE9t\xE9 x", {"tlwatch.exe", "\xE9t\xE9", "x"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = c.line;
    ArgumentVector args = splitCommandLine(text.data());
    EXPECT_EQ(entriesOf(args), c.entries);
    EXPECT_EQ(args.quitRequest, c.quit);
    // Like the argv that main receives, the array ends with a null just past its last entry.
    EXPECT_EQ(args.argv[args.argc], nullptr);
  }
}

// The program name and "1" to "15" make sixteen entries. "-q" would be the seventeenth, so it is
// never made and no quit is requested.
TEST(CommandLine, OnlySixteenEntriesAreMade) {
  std::string text = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 -q";
  ArgumentVector args = splitCommandLine(text.data());
  EXPECT_EQ(args.argc, kMaxArguments);
  EXPECT_STREQ(args.argv[15], "15");
  EXPECT_FALSE(args.quitRequest);
}

// A bar at the end closes the last name without adding another ("A|" gives one name). A bar at the
// start, or two bars together, give an empty name, so "|" alone yields a single empty name.
TEST(ProjectList, SplitsAtEachBar) {
  struct Case {
    std::string list;
    std::vector<std::string> names;
  } cases[] = {
      {"A", {"A"}},
      {"A|B", {"A", "B"}},
      {"A||B", {"A", "", "B"}},
      {"A|", {"A"}},
      {"|A", {"", "A"}},
      {"|", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(splitProjectList(c.list), c.names);
  }
}

// Two thousand names, each followed by a bar: the final bar adds no 2001st name, and no cap below
// that count cuts the list.
TEST(ProjectList, AnyLength) {
  std::string list;
  for (int i = 0; i < 2000; ++i) list += "Project " + std::to_string(i) + "|";
  std::vector<std::string> names = splitProjectList(list);
  ASSERT_EQ(names.size(), 2000u);
  EXPECT_EQ(names.back(), "Project 1999");
}

// Passes the string's bytes with their full size, so that a zero byte inside them reaches the
// parser.
DdeReply replyOf(const std::string& bytes) {
  return parseDdeReply(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The address is the text between the first two quotes. A zero byte ends the text even when a
// quote follows it: in "\"a\0\"b\"" the parser stops at index 2 and reports kNoSecondQuote.
// Addresses of 1,022, 1,129 and 3,029 bytes come back whole. On every failure the address is
// empty.
TEST(DdeReply, FirstQuotedFieldIsTheAddress) {
  struct Case {
    std::string name, bytes;
    DdeReplyStatus status;
    std::string url;
  } cases[] = {
      {"normal", "\"http://host/path\",\"Title\",\"\"", DdeReplyStatus::kOk, "http://host/path"},
      {"adjacent quotes", "\"\"", DdeReplyStatus::kOk, ""},
      {"empty", "", DdeReplyStatus::kNoFirstQuote, ""},
      {"no quote", "http://host/", DdeReplyStatus::kNoFirstQuote, ""},
      {"one quote", "\"http://host/", DdeReplyStatus::kNoSecondQuote, ""},
      {"zero byte ends the text", std::string("\"a\0\"b\"", 6), DdeReplyStatus::kNoSecondQuote, ""},
      {"address of 1,022", "\"" + std::string(1022, 'x') + "\"", DdeReplyStatus::kOk, std::string(1022, 'x')},
      {"address of 1,129", "\"" + std::string(1129, 'x') + "\",\"T\"", DdeReplyStatus::kOk, std::string(1129, 'x')},
      {"address of 3,029", "\"" + std::string(3029, 'x') + "\"", DdeReplyStatus::kOk, std::string(3029, 'x')},
      {"cut off without its closing quote", "\"" + std::string(3029, 'x'), DdeReplyStatus::kNoSecondQuote, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DdeReply reply = replyOf(c.bytes);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.url, c.url);
  }
}

// No data at all, a null pointer with size zero, reads as a reply without its first quote.
TEST(DdeReply, NoDataGivesNoAddress) {
  EXPECT_EQ(parseDdeReply(nullptr, 0).status, DdeReplyStatus::kNoFirstQuote);
}

// The first %s takes the escaped user id, and a later %s or %d stays as written. An address with
// no %s comes back unchanged whatever the user. An empty user with a %s gives no address. Each
// byte outside the kept set becomes % and two uppercase hex digits: a space becomes %20, @ becomes
// %40 and 0xE9 becomes %E9.
TEST(DataPage, EscapesTheUserIdIntoTheAddress) {
  struct Case {
    std::string url, user;
    std::optional<std::string> address;
  } cases[] = {
      {"https://h/data/", "", "https://h/data/"},
      {"https://h/data/", "me", "https://h/data/"},
      {"https://h/u/%s/view", "a b@c", "https://h/u/a%20b%40c/view"},
      {"https://h/u/%s?x=%s&p=%d", "Ab9-._!'()*", "https://h/u/Ab9-._!'()*?x=%s&p=%d"},
      {"https://h/u/%s", "\xE9/\n?&#", "https://h/u/%E9%2F%0A%3F%26%23"},
      {"https://h/u/%s", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.user);
    EXPECT_EQ(dataPageAddress(c.url, c.user), c.address);
  }
  EXPECT_EQ(defaultDataPageAddress().rfind("https://", 0), 0u);
  EXPECT_NE(defaultDataPageAddress().find("/data/"), std::string::npos);
}

// Runs all 256 bytes through urlEscape in ascending order and keeps those written as a single
// character. These are exactly the ASCII letters and digits plus -._!'()*, and every other byte is
// escaped.
TEST(DataPage, EscapeTableCoversEveryByte) {
  std::string kept;
  for (int b = 0; b < 256; ++b) {
    std::ostringstream out;
    urlEscape(static_cast<unsigned char>(b), out);
    if (out.str().size() == 1) kept += out.str();
  }
  EXPECT_EQ(kept, "!'()*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
}

// A step opens with "->" for a child or "++" for a sibling. An optional [class] follows, then a
// name that runs up to the next such token, and rest holds everything from that token on. A lone -
// or + stays inside the name, as in "a-b+c". Fewer than two characters give kTooShort, a class
// without its ']' gives kBadClass, and a class or name of 64 characters gives kTooLong.
TEST(WindowPathStep, ParsesTokenClassAndName) {
  struct Case {
    std::string path;
    StepParse result;
    StepKind kind;
    std::string className, name, rest;
  } cases[] = {
      {"->[Edit]", StepParse::kOk, StepKind::kChild, "Edit", "", ""},
      {"->[AfxWndW]->[#32770]", StepParse::kOk, StepKind::kChild, "AfxWndW", "", "->[#32770]"},
      {"->[Static]Sent:", StepParse::kOk, StepKind::kChild, "Static", "Sent:", ""},
      {"->Subject++[RichEdit20WPT]", StepParse::kOk, StepKind::kChild, "", "Subject", "++[RichEdit20WPT]"},
      {"++[X]a-b+c", StepParse::kOk, StepKind::kSibling, "X", "a-b+c", ""},
      {"->", StepParse::kOk, StepKind::kChild, "", "", ""},
      {"", StepParse::kTooShort, StepKind::kChild, "", "", ""},
      {"-", StepParse::kTooShort, StepKind::kChild, "", "", ""},
      {"=>[Edit]", StepParse::kUnknownToken, StepKind::kChild, "", "", ""},
      {"->[Edit", StepParse::kBadClass, StepKind::kChild, "", "", ""},
      {"->[" + std::string(64, 'c') + "]", StepParse::kTooLong, StepKind::kChild, "", "", ""},
      {"->" + std::string(64, 'n'), StepParse::kTooLong, StepKind::kChild, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WindowPathStep step;
    ASSERT_EQ(parseWindowPathStep(c.path, &step), c.result);
    // After a failed parse the step's fields are not compared.
    if (c.result != StepParse::kOk) continue;
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.hasClass, !c.className.empty());
    EXPECT_EQ(step.className, c.className);
    EXPECT_EQ(step.name, c.name);
    EXPECT_EQ(step.rest, c.rest);
  }
}

}  // namespace
}  // namespace tracker
