/*
 * Checks the text helpers that build reports: durations and percentages, HTML escaping, turning
 * addresses into links, placeholder filling and CSV fields. LinkAddresses is given text that is
 * already escaped, so its cases carry entities such as &amp; and &quot;, which must come through
 * intact and must bound an address. The streaming forms (AppendLinked, LinkedOut, AppendFilled,
 * WriteFilled) are checked against the whole-string results, so both paths have to produce the
 * same output.
 */
#include "addin/reports/report_text.h"

#include <gtest/gtest.h>

#include "addin/core/tallyvane_strings.h"
#include "tests/addin_reports/csv_reader.h"

namespace {

using namespace report_text;

TEST(ReportText, TimeTexts) {
  // The unit words come from this strings table, which is initialized before any call.
  TallyvaneStrings strings;
  strings.Initialize();
  // Hours are minutes divided by 60 and minutes the remainder, both keeping the sign. So -65 gives
  // -1 and -05, and -5 gives 0 and -05. Only exactly 1 takes the singular word, so -1 still reads
  // "hours".
  const struct {
    int32_t minutes;
    const char* text;
  } cases[] = {
      {0, "0 hours 00 minutes"},   {5, "0 hours 05 minutes"},    {60, "1 hour 00 minutes"},
      {61, "1 hour 01 minutes"},   {119, "1 hour 59 minutes"},   {125, "2 hours 05 minutes"},
      {1440, "24 hours 00 minutes"}, {-5, "0 hours -05 minutes"}, {-65, "-1 hours -05 minutes"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToTimeString(c.minutes, strings), c.text) << c.minutes;
}

TEST(ReportText, PercentRoundsHalvesToEvenAndSurvivesAZeroTotal) {
  // Half-way results round to even: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 5/8 is
  // 62.5 and gives 62. A zero total yields 0 instead of dividing.
  const struct {
    int32_t minutes, total, percent;
  } cases[] = {{30, 120, 25}, {1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 7, 100}, {10, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(PercentOf(c.minutes, c.total), c.percent) << c.minutes << "/" << c.total;
}

TEST(ReportText, EscapingIsExactlyOnce) {
  // Input is escaped exactly once, as typed, so an existing entity has its ampersand escaped
  // again. Tab, CR and LF pass through. Other control characters, and each byte that is not valid
  // UTF-8, become one fixed replacement sequence each. Valid multibyte UTF-8 passes through
  // unchanged.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a < b & c", "a &lt; b &amp; c"},
      {"a &lt; b &amp; c", "a &amp;lt; b &amp;amp; c"},  // shows what was typed
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"tab\tline\r\nend", "tab\tline\r\nend"},
      {"bell\a nul", "bell\xEF\xBF\xBD nul"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad \xC3( \xFF", "bad \xEF\xBF\xBD( \xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.in), c.out) << c.in;
}

TEST(ReportText, AddressesBecomeLinks) {
  // 19 characters of prefix plus 41 makes 60, past the fifty-character display cut. The link text
  // is therefore the first fifty characters plus an ellipsis, while href keeps the whole address.
  const std::string sixty = "http://example.org/" + std::string(41, 'a');
  const std::string amp = "http://example.org/path?a=1&amp;b=22222222222222222&amp;c=3";
  // Matching is case-sensitive on the scheme. An address ends at a quote, an escaped quote entity,
  // a closing parenthesis, a tag or a line break, so the following text stays outside the href
  // attribute.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"see http://example.org", "see <a href='http://example.org'>http://example.org</a>"},
      {"(https://example.org/x)", "(<a href='https://example.org/x'>https://example.org/x</a>)"},
      // A browser page's description: the quoted title, then the address.
      {"&quot;Plan&quot; (http://a.org/b?i=7&amp;v=2)",
       "&quot;Plan&quot; (<a href='http://a.org/b?i=7&amp;v=2'>http://a.org/b?i=7&amp;v=2</a>)"},
      {sixty, "<a href='" + sixty + "'>" + sixty.substr(0, 50) + "...</a>"},
      {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
      {"http://a.org and http://b.org",
       "<a href='http://a.org'>http://a.org</a> and <a href='http://b.org'>http://b.org</a>"},
      {"http://a.org/&#39;onmouseover=x", "<a href='http://a.org/'>http://a.org/</a>&#39;onmouseover=x"},
      {"http://a.org/&quot;x", "<a href='http://a.org/'>http://a.org/</a>&quot;x"},
      {"http://a.org/'x", "<a href='http://a.org/'>http://a.org/</a>'x"},
      {"<td>http://a.org</td>", "<td><a href='http://a.org'>http://a.org</a></td>"},
      {"a\r\nhttp://a.org\r\n(http://b.org) c",
       "a\r\n<a href='http://a.org'>http://a.org</a>\r\n(<a href='http://b.org'>http://b.org</a>) c"},
      // The cut never splits "&amp;".
      {amp, "<a href='" + amp + "'>http://example.org/path?a=1&amp;b=2222222222222222...</a>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkAddresses(c.in), c.out) << c.in;
    // Appended after text already in place, which stays as it is.
    std::string page = "http://kept.org ";
    // Appending must leave the page's existing text alone, including an address already there,
    // which is not turned into a link.
    AppendLinked(page, c.in);
    EXPECT_EQ(page, "http://kept.org " + c.out) << c.in;
    // Written in three pieces, cut anywhere, links come out the same.
    for (size_t i = 0; i <= c.in.size(); ++i) {
      for (size_t j = i; j <= c.in.size(); ++j) {
        std::string pieces = "x";
        LinkedOut linked(pieces);
        linked.Append(std::string_view(c.in).substr(0, i));
        linked.Append(std::string_view(c.in).substr(i, j - i));
        linked.Append(std::string_view(c.in).substr(j));
        // Finish is called before comparing, because the last piece may end inside an address.
        linked.Finish();
        ASSERT_EQ(pieces, "x" + c.out) << c.in << " cut at " << i << " and " << j;
      }
    }
  }
}

TEST(ReportText, PlaceholdersAreFilledInOnePass) {
  // A value put in for #A# is not scanned again, so the "#B#" it brings stays literal, while the
  // original #B# becomes b.
  EXPECT_EQ(FillPlaceholders("#A# and #B#, #A#", {{"#A#", "#B#"}, {"#B#", "b"}}), "#B# and b, #B#");
  // Only exact keys match, so a hash colour code and an unclosed #X are left as they are.
  EXPECT_EQ(FillPlaceholders("colour #3366FF #X", {{"#X#", "x"}}), "colour #3366FF #X");
  EXPECT_EQ(FillPlaceholders("", {{"#A#", "a"}}), "");
  std::string page = "#A# ";
  AppendFilled(page, "#A#-#B#", {{"#A#", "a"}, {"#B#", "b"}});
  EXPECT_EQ(page, "#A# a-b");
  // Values written as they are asked for, at each place.
  std::string written;
  StringOut out(written);
  // The callback gets the placeholder's index in the key list and writes the value itself through
  // out. The unknown #X passes through unchanged.
  WriteFilled(out, "#A# and #B#, #A# #X", {"#A#", "#B#"}, [&](size_t i) { out.Append(i == 0 ? "#B#" : "b"); });
  EXPECT_EQ(written, "#B# and b, #B# #X");
}

TEST(ReportText, CsvFieldsReadBackUnchanged) {
  const std::vector<std::string> texts = {
      "plain", "with, comma", "say \"hi\"", "two\r\nlines", "", "Monday, January 05, 2009", "lf\nonly", "75",
      "\"\"x\""};
  std::string line;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) line += ",";
    // Even positions go through CsvQuoted and odd ones through CsvBare. Texts such as the comma
    // and the CR LF one go through CsvBare, so it has to add quotes itself when a field needs
    // them.
    line += i % 2 ? CsvBare(texts[i]) : CsvQuoted(texts[i]);
  }
  const auto records = ReadCsv(line + "\r\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], texts);
  // A plain word gets no quotes, while CsvQuoted always quotes, even an empty field.
  EXPECT_EQ(CsvBare("Meeting"), "Meeting");
  EXPECT_EQ(CsvQuoted(""), "\"\"");
}

}  // namespace
