// The small text forms of a report: time texts, HTML escaping, links for
// web addresses, template placeholders and CSV fields. Pure functions,
// each linear in the length of its input.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin-shared/function_ref.h"

class TallyvaneStrings;

namespace report_text {

// "2 hours 05 minutes": whole hours, the word, the rest with at least two
// digits (a negative rest keeps its sign before the digits), the word.
std::string ToTimeString(int32_t minutes, const TallyvaneStrings& strings);

// The value with at least two digits ("05", "75", "-05").
std::string TwoDigits(int64_t value);

// The share of `minutes` in `total` in whole percent, halves to even; 0
// when the total is 0.
int32_t PercentOf(int32_t minutes, int32_t total);

// Outside text made safe for the page: & < > " ' each become an entity
// (text that already holds entities is escaped again, so it shows as
// typed); C0 control characters other than TAB, CR and LF, and bytes that
// are not UTF-8, become U+FFFD.
std::string HtmlEscape(std::string_view text);

// Escaped page text with every "http://" or "https://" address (case as
// written) turned into a link. An address ends at the end of the text, a
// blank, TAB, CR, LF, a quote, an apostrophe, "<" or ">" (raw or as the
// entities HtmlEscape writes); a ")" that closes a "(" right before the
// address stays outside. The link text is the address, or its first 50
// characters and "..." when longer, never cut inside an entity.
std::string LinkAddresses(std::string_view text);
// The same, appended to `out` (which `text` must not lie in).
void AppendLinked(std::string& out, std::string_view text);

// A long text written piece by piece.
class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void Append(std::string_view piece) = 0;
};

// Appends each piece to a string as it comes.
class StringOut final : public TextOut {
 public:
  explicit StringOut(std::string& out) : out_(out) {}
  void Append(std::string_view piece) override { out_.append(piece); }

 private:
  std::string& out_;
};

// Appends the pieces to a string with their addresses linked exactly as
// AppendLinked links the whole text at once, without gathering it first:
// each piece is linked up to its last blank, TAB, CR, LF, quote,
// apostrophe, "<" or ">", which no address and no entity spans; the rest
// waits for the next piece. Finish writes what still waits.
class LinkedOut final : public TextOut {
 public:
  explicit LinkedOut(std::string& out) : out_(out) {}
  void Append(std::string_view piece) override;
  void Finish();

 private:
  std::string& out_;
  std::string waiting_;
};

// `pattern` with each placeholder replaced by its value, in one pass: the
// values are copied as they are and never searched for placeholders.
using Placeholders = std::vector<std::pair<std::string_view, std::string_view>>;
std::string FillPlaceholders(std::string_view pattern, const Placeholders& values);
// The same, appended to `out` (which no value may lie in).
void AppendFilled(std::string& out, std::string_view pattern, const Placeholders& values);
// The same, written to `out`, where `fill(i)` writes the value of the i-th
// name each time it stands in the pattern.
void WriteFilled(TextOut& out, std::string_view pattern, std::initializer_list<std::string_view> names,
                 FunctionRef<void(size_t)> fill);

// CSV fields (RFC 4180). Quoted: always in double quotes, inner double
// quotes doubled. Bare: as it is, unless it holds a comma, a double quote,
// CR or LF, then quoted.
std::string CsvQuoted(std::string_view text);
std::string CsvBare(std::string_view text);
// An outside text as a quoted field that a spreadsheet shows as text: one
// starting with "=", "+", "-", "@", TAB or CR, which it would run as a
// formula, gets an apostrophe in front, inside the quotes.
std::string CsvText(std::string_view text);

}  // namespace report_text
