/*
 * Builds the text pieces of a report: hour-and-minute texts, HTML-escaped text with web addresses
 * turned into links, templates with placeholders filled, and CSV fields. HtmlEscape checks UTF-8
 * byte by byte with Utf8Length. AppendLinked finds addresses with FindAddress and EndsAddress and
 * shortens long link texts with ShownStart. The three placeholder functions share WalkPattern, and
 * LinkedOut feeds streamed pieces to AppendLinked.
 */
#include "addin/reports/report_text.h"

#include <array>
#include <cstdlib>

#include "addin/core/tallyvane_strings.h"
#include "platform/locale/rounding.h"

namespace report_text {

std::string TwoDigits(int64_t value) {
  std::string digits = std::to_string(std::llabs(value));
  if (digits.size() < 2) digits.insert(0, "0");
  return value < 0 ? "-" + digits : digits;
}

std::string ToTimeString(int32_t minutes, const TallyvaneStrings& strings) {
  // Integer division truncates toward zero, so a negative count keeps its sign in both parts: -65
  // gives hours -1 and rest -5, shown as "-1 hours -05 minutes".
  const int32_t hours = minutes / 60;
  const int32_t rest = minutes - 60 * hours;
  const std::string& word = hours == 1 ? strings.mReportHour : strings.mReportHours;
  return std::to_string(hours) + " " + word + " " + TwoDigits(rest) + " " + strings.mReportMinutes;
}

int32_t PercentOf(int32_t minutes, int32_t total) {
  if (total == 0) return 0;
  return platform::locale::ToInt32(static_cast<double>(minutes) / total * 100.0);
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `text[i]`, or 0.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  // This is the allowed range of the second byte, narrowed below for leads whose overlong or
  // out-of-range forms are excluded.
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // 0xF0 needs a second byte of at least 0x90 to avoid overlong forms, and 0xF4 at most 0x8F to
    // stay within U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, so HtmlEscape replaces only its
  // lead byte and tries again from the next byte.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// The entities that end an address, as HtmlEscape writes them.
constexpr std::array<std::string_view, 4> kEndingEntities = {"&quot;", "&#39;", "&lt;", "&gt;"};

// The characters that end an address as they are. None lies inside
// "http://", "https://" or an entity, so linked text may be cut after one.
constexpr std::string_view kLinkCuts = " \t\r\n\"'<>";

bool EndsAddress(std::string_view text, size_t i) {
  if (kLinkCuts.find(text[i]) != std::string_view::npos) return true;
  if (text[i] != '&') return false;
  for (std::string_view entity : kEndingEntities) {
    if (text.substr(i, entity.size()) == entity) return true;
  }
  return false;
}

// The first "http://" or "https://" at or after `from`, or npos.
size_t FindAddress(std::string_view text, size_t from) {
  for (size_t i = text.find("http", from); i != std::string_view::npos; i = text.find("http", i + 1)) {
    std::string_view rest = text.substr(i + 4);
    if (rest.starts_with("://") || rest.starts_with("s://")) return i;
  }
  return std::string_view::npos;
}

constexpr size_t kShownAddressLength = 50;

// The address's first 50 bytes, moved back so that neither an entity nor a
// UTF-8 sequence is cut.
std::string_view ShownStart(std::string_view address) {
  // Bytes of the form 10xxxxxx are continuation bytes; stepping back over them makes the cut fall
  // on a character's lead byte.
  size_t cut = kShownAddressLength;
  while (cut > 0 && (static_cast<unsigned char>(address[cut]) & 0xC0) == 0x80) --cut;
  // An '&' before the cut with no ';' up to the cut starts an entity the cut would split, so the
  // cut moves to the '&': "&amp;" starting at byte 48 gives a cut at 48.
  const size_t amp = address.rfind('&', cut - 1);
  if (amp != std::string_view::npos && address.find(';', amp) >= cut) cut = amp;
  return address.substr(0, cut);
}

// Calls `text` for the pattern's own text and `fill(i)` for each
// placeholder `name(i)` (of `count`), in the order they stand.
template <typename Name, typename Text, typename Fill>
void WalkPattern(std::string_view pattern, size_t count, Name name, Text text, Fill fill) {
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t hash = pattern.find('#', i);
    if (hash == std::string_view::npos) break;
    text(pattern.substr(i, hash - i));
    // Names are tried in their listed order at the '#', so a name that is a prefix of a later one
    // wins. Only names that begin with '#' can ever match.
    i = hash;
    size_t k = 0;
    while (k < count && !pattern.substr(hash).starts_with(name(k))) ++k;
    if (k < count) {
      fill(k);
      i = hash + name(k).size();
    } else {
      // A '#' that starts no name is copied as it stands and scanning resumes after it, so "#x"
      // stays as typed.
      text("#");
      ++i;
    }
  }
  text(pattern.substr(i));
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t length = Utf8Length(text, i);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t': case '\r': case '\n': out += c; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += kReplacement;
        else out += c;
    }
    ++i;
  }
  return out;
}

std::string LinkAddresses(std::string_view text) {
  std::string out;
  AppendLinked(out, text);
  return out;
}

void AppendLinked(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  size_t copied = 0;
  for (size_t s = FindAddress(text, 0); s != std::string_view::npos; s = FindAddress(text, copied)) {
    size_t e = s + 7;  // past "http://" or the "s" of "https"
    while (e < text.size() && !EndsAddress(text, e)) ++e;
    if (s > 0 && text[s - 1] == '(' && text[e - 1] == ')') --e;
    const std::string_view address = text.substr(s, e - s);
    out.append(text.substr(copied, s - copied));
    out += "<a href='";
    out.append(address);
    out += "'>";
    // Only the shown text is shortened; the href keeps the full address.
    if (address.size() > kShownAddressLength) {
      out.append(ShownStart(address));
      out += "...";
    } else {
      out.append(address);
    }
    out += "</a>";
    copied = e;
  }
  out.append(text.substr(copied));
}

std::string FillPlaceholders(std::string_view pattern, const Placeholders& values) {
  std::string out;
  // Room for each value once, as templates hold them.
  size_t room = pattern.size();
  for (const auto& [name, value] : values) room += value.size();
  out.reserve(room);
  AppendFilled(out, pattern, values);
  return out;
}

void AppendFilled(std::string& out, std::string_view pattern, const Placeholders& values) {
  WalkPattern(
      pattern, values.size(), [&](size_t i) { return values[i].first; },
      [&](std::string_view text) { out.append(text); }, [&](size_t i) { out.append(values[i].second); });
}

void WriteFilled(TextOut& out, std::string_view pattern, std::initializer_list<std::string_view> names,
                 FunctionRef<void(size_t)> fill) {
  WalkPattern(
      pattern, names.size(), [&](size_t i) { return names.begin()[i]; },
      [&](std::string_view text) { out.Append(text); }, fill);
}

void LinkedOut::Append(std::string_view piece) {
  const size_t last = piece.find_last_of(kLinkCuts);
  // A piece with no cut byte may be the middle of an address, so all of it waits.
  if (last == std::string_view::npos) {
    waiting_.append(piece);
    return;
  }
  size_t from = 0;
  if (!waiting_.empty()) {
    from = piece.find_first_of(kLinkCuts) + 1;
    waiting_.append(piece.substr(0, from));
    AppendLinked(out_, waiting_);
  }
  AppendLinked(out_, piece.substr(from, last + 1 - from));
  waiting_.assign(piece.substr(last + 1));
}

void LinkedOut::Finish() {
  AppendLinked(out_, waiting_);
  waiting_.clear();
}

std::string CsvQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Each quote is doubled: the text is copied up to and with it, then the
  // quote again.
  for (size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1)) {
    out.append(text.substr(0, quote + 1)) += '"';
  }
  out.append(text) += '"';
  return out;
}

std::string CsvText(std::string_view text) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  std::string out = CsvQuoted(text);
  // Position 1 puts the apostrophe just after the opening quote: =1+1 becomes '=1+1 inside the
  // quotes.
  if (!text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos) out.insert(1, 1, '\'');
  return out;
}

std::string CsvBare(std::string_view text) {
  // "a,b" comes back inside double quotes, while "ab" and an empty text come back unchanged.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return CsvQuoted(text);
}

}  // namespace report_text
