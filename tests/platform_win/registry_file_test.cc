/*
 * Tests the .reg text format both ways: ParseRegFile reads a whole file under one expected root
 * name into a Hive, failing with a ParseError that holds a line number and a reason, and
 * FormatRegFile writes a Hive back as text. Parse tables wrap single lines in a header and key,
 * format tests check exact text, and round-trip tests check that parsing formatted text gives an
 * equal Hive.
 */
#include "platform/win/registry_file.h"

#include <gtest/gtest.h>

#include "platform/win/win32_registry.h"

namespace platform::win::registry {
namespace {

// Key lines naming any other root, or a misspelled one, are refused.
constexpr const char* kRoot = "HKEY_CURRENT_USER";

std::string FileWithLines(const std::string& lines) {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tv]\n" + lines + "\n";
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(RegFileParse, GoodValueLines) {
  // Quoted text gets a terminator added; dword data is stored as four little-endian bytes, so
  // 0000000f becomes 0f,00,00,00; @ names the value with an empty name; spaces around the = are
  // skipped; a backslash at a line's end continues a hex list.
  struct Case {
    std::string line;
    std::string name;
    DWORD type;
    std::string data;
  } cases[] = {
      {R"("Granule Size"="15")", "Granule Size", REG_SZ, std::string("15\0", 3)},
      {R"(@="default")", "", REG_SZ, std::string("default\0", 8)},
      {R"("say \"hi\""="C:\\Program Files\\")", "say \"hi\"", REG_SZ, std::string("C:\\Program Files\\\0", 18)},
      {R"("empty"="")", "empty", REG_SZ, std::string("\0", 1)},
      {R"("utf8"="Grüße")", "utf8", REG_SZ, std::string("Grüße\0", 8)},
      {R"(  "spaced" = "x"  )", "spaced", REG_SZ, std::string("x\0", 2)},
      {R"("n"=dword:0000000f)", "n", REG_DWORD, Bytes({0x0f, 0, 0, 0})},
      {R"("n"=dword:FFFFFFFE)", "n", REG_DWORD, Bytes({0xfe, 0xff, 0xff, 0xff})},
      {R"("b"=hex:01,ab,FF)", "b", REG_BINARY, Bytes({0x01, 0xab, 0xff})},
      {R"("b"=hex:)", "b", REG_BINARY, ""},
      {R"("e"=hex(2):25,00)", "e", REG_EXPAND_SZ, Bytes({0x25, 0})},
      // A text with a line break as Windows writes it (UTF-16LE), and as
      // older files of ours hold it (UTF-8).
      {R"("s"=hex(1):61,00,0a,00,fc,00,00,00)", "s", REG_SZ, std::string("a\nü\0", 5)},
      {R"("s"=hex(1):61,0a,c3,bc,00)", "s", REG_SZ, std::string("a\nü\0", 5)},
      // Other hex(1) lists of older files are the bytes they hold; only an
      // even list ending in a 0000 unit is taken for UTF-16LE, then as now.
      {R"("s"=hex(1):61,62,63)", "s", REG_SZ, "abc"},
      {R"("s"=hex(1):ff,0a,00)", "s", REG_SZ, Bytes({0xff, 0x0a, 0})},
      {R"("s"=hex(1):61,00,62,00)", "s", REG_SZ, Bytes({0x61, 0, 0x62, 0})},
      {R"("s"=hex(1):00,d8,00,00)", "s", REG_SZ, Bytes({0, 0xd8, 0, 0})},
      {R"("s"=hex(1):)", "s", REG_SZ, ""},
      // Bytes that are not text, written as they stand.
      {R"("s"=hex(1,bytes):c1,01,00,00)", "s", REG_SZ, Bytes({0xc1, 0x01, 0, 0})},
      {R"("s"=hex(1,bytes):)", "s", REG_SZ, ""},
      {"\"long\"=hex:01,\\\n    02", "long", REG_BINARY, Bytes({1, 2})},
  };
  // For hex(1), an even list ending in a zero 16-bit unit is read as UTF-16LE and stored as UTF-8
  // with one terminator; any other list, and one that does not convert such as the lone 00,d8
  // unit, is kept as bytes, and hex(1,bytes) always is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Hive hive;
    ParseError error;
    ASSERT_TRUE(ParseRegFile(FileWithLines(c.line), kRoot, &hive, &error)) << error.reason;
    const Key* key = hive.Find("software\\tv");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0], (Value{c.name, c.type, c.data}));
  }
}

// Each line fails on its own: a nine-digit dword, single-digit or trailing-comma hex, an unknown
// hex type, value deletion with -, another root, key deletion, a doubled backslash, a missing
// bracket or a control character in a key.
TEST(RegFileParse, BadLinesAreRefusedWithTheirLineNumber) {
  const char* cases[] = {
      R"("unterminated=1)",
      R"("bad"="a\qb")",
      R"("d"=dword:123456789)",
      R"("d"=dword:xyz)",
      R"("h"=hex:1,2)",
      R"("h"=hex:01,)",
      R"("h"=hex(zz):01)",
      R"("x"=-)",
      R"("x"="a" trailing)",
      R"("x")",
      R"("x"=unquoted)",
      "garbage",
      R"([HKEY_LOCAL_MACHINE\Software])",
      R"([HKEY_CURRENT_USERS\Software])",
      R"([-HKEY_CURRENT_USER\Software])",
      R"([HKEY_CURRENT_USER\Soft\\ware])",
      R"([HKEY_CURRENT_USER\Software)",
      "[HKEY_CURRENT_USER\\Soft\x01ware]",
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    Hive hive;
    ParseError error;
    EXPECT_FALSE(ParseRegFile(FileWithLines(line), kRoot, &hive, &error));
    EXPECT_EQ(error.line, 4);
    EXPECT_FALSE(error.reason.empty());
  }
}

// Faults only the whole file shows: a missing or older header, a value before any key line, and a
// last line with no line break.
TEST(RegFileParse, WholeFileFaults) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no header", "[HKEY_CURRENT_USER\\A]\n"},
      {"old header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n"},
      {"value before any key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n"},
      {"cut short", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hive hive;
    ParseError error;
    EXPECT_FALSE(ParseRegFile(c.text, kRoot, &hive, &error));
  }
}

TEST(RegFileParse, KeysMergeWithoutRegardToCaseAndParentsExist) {
  Hive hive;
  ParseError error;
  // A byte-order mark, CRLF line ends and ; comment lines are accepted; the second key line
  // differs only in case, so it merges into the first key.
  ASSERT_TRUE(ParseRegFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                           "; a comment\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Tv\\Deep]\r\n\"a\"=\"1\"\r\n"
                           "[hkey_current_user\\SOFTWARE\\tv\\deep]\r\n\"A\"=\"2\"\r\n\"b\"=\"3\"\r\n",
                           kRoot, &hive, &error))
      << error.reason;
  const Key* deep = hive.Find("software\\TV\\deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->path, "Software\\Tv\\Deep");  // the first spelling stays
  ASSERT_EQ(deep->values.size(), 2u);
  // "A" replaced "a" in place, keeping its spelling, which is why there are two values and the
  // first holds 2.
  EXPECT_EQ(deep->values[0], (Value{"a", REG_SZ, std::string("2\0", 2)}));
  ASSERT_NE(hive.Find("Software"), nullptr);
  ASSERT_EQ(hive.Children("Software").size(), 1u);
}

TEST(RegFileFormat, ReadableFormIsStable) {
  // Parents with no values still get their own block, text is quoted with backslash and quote
  // escaped, a dword is eight lowercase hex digits, and text with a line break goes out as
  // UTF-16LE hex(1).
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software]\n\n"
      "[HKEY_CURRENT_USER\\Software\\hollowMeridian]\n\n"
      "[HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane]\n"
      "\"Granule Size\"=\"15\"\n"
      "@=\"C:\\\\Temp\\\\\\\"x\\\"\"\n"
      "\"Count\"=dword:0000000f\n"
      "\"Raw\"=hex:00,ff\n"
      "\"Lines\"=hex(1):61,00,0a,00,fc,00,00,00\n\n";
  Hive hive;
  ParseError error;
  ASSERT_TRUE(ParseRegFile(text, kRoot, &hive, &error)) << error.reason;
  EXPECT_EQ(FormatRegFile(hive, kRoot), text);
}

TEST(RegFileFormat, ValuesTheQuotedFormCannotCarrySurviveARoundTrip) {
  Hive hive;
  // A key name with quotes and brackets, a key with no values and a value on the root key test the
  // key lines; each value is one the quoted form cannot hold, including a type given only by its
  // number.
  Key& key = hive.Create("Software\\Odd Names\\With \"Quotes\" and ] [ brackets");
  key.SetValue("tab", REG_SZ, std::string("a\tb\0", 4));
  key.SetValue("no terminator", REG_SZ, "abc");
  key.SetValue("not UTF-8", REG_SZ, std::string("\xff\n\0", 3));
  key.SetValue("inner terminator", REG_SZ, std::string("a\0b\0", 4));
  key.SetValue("short dword", REG_DWORD, "abc");
  key.SetValue("multi", 7, std::string("a\0b\0\0", 5));
  key.SetValue("", REG_SZ, std::string("default\0", 8));
  hive.Create("Software\\Empty Key");
  hive.Find("")->SetValue("at the root", REG_SZ, std::string("r\0", 2));

  Hive again;
  ParseError error;
  ASSERT_TRUE(ParseRegFile(FormatRegFile(hive, kRoot), kRoot, &again, &error))
      << error.reason << "\n" << FormatRegFile(hive, kRoot);
  EXPECT_EQ(again, hive);
}

// Every REG_SZ comes back from its written form with the very bytes it had,
// whichever form it is written in.
TEST(RegFileFormat, EveryTextValueReadsBackAsWritten) {
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"plain ASCII", std::string("Apollo|Gemini\0", 14)},
      {"UTF-8", std::string("Grüße\0", 8)},
      {"UTF-8 and a line break", std::string("a\nü\0", 5)},
      {"empty", std::string("\0", 1)},
      {"no bytes at all", ""},
      {"no terminator", "abc"},
      {"non-UTF-8 quoted", std::string("M\xfcller\0", 7)},
      {"non-UTF-8 and a control character", std::string("\xff\n\0", 3)},
      {"non-UTF-8 ending in NULs", std::string("\xc1\x01\0\0", 4)},
      {"embedded NUL", std::string("a\0b\0", 4)},
      {"trailing NULs", std::string("ab\0\0\0\0", 6)},
      {"looks like UTF-16LE", std::string("a\0b\0\0\0", 6)},
      {"looks like UTF-16LE with no trailing unit", std::string("a\0b\0", 4)},
      {"a lone UTF-16 surrogate", std::string("\x00\xd8\0\0", 4)},
  };
  // Cases cover text that could be quoted, text needing UTF-16LE, raw bytes, and byte runs that
  // look like UTF-16LE but must not be taken as such.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hive hive;
    hive.Create("Software\\Tv").SetValue("v", REG_SZ, c.data);
    const std::string text = FormatRegFile(hive, kRoot);
    Hive again;
    ParseError error;
    ASSERT_TRUE(ParseRegFile(text, kRoot, &again, &error)) << error.reason << "\n" << text;
    EXPECT_EQ(again, hive) << text;
  }
}

// A text value whose bytes hex(1) gives back as they are is written so, as
// earlier builds wrote and read it: only bytes it would give back changed
// take the form of their own, which those builds refuse with the whole hive.
TEST(RegFileFormat, TextEarlierBuildsReadBackKeepsTheirForm) {
  // hex(1) is kept where parsing gives the bytes back unchanged, as with an odd list; an even list
  // ending in a zero unit would be read as UTF-16LE, so it is written as hex(1,bytes) instead.
  struct Case {
    std::string data;
    const char* written;
  } cases[] = {
      {"abc", R"("v"=hex(1):61,62,63)"},
      {"", R"("v"=hex(1):)"},
      {std::string("\xff\n\0", 3), R"("v"=hex(1):ff,0a,00)"},
      {std::string("\xc1\x01\0\0", 4), R"("v"=hex(1,bytes):c1,01,00,00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Hive hive;
    hive.Create("Software\\Tv").SetValue("v", REG_SZ, c.data);
    const std::string text = FormatRegFile(hive, kRoot);
    EXPECT_NE(text.find(std::string(c.written) + "\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace platform::win::registry
