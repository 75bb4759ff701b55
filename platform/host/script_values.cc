/*
 * Converts the text of script arguments and options into typed values: dates, spans in seconds,
 * bounded whole numbers, switches, window references, guard settings, weekday masks and lists.
 * Each public reader either returns a value or throws std::invalid_argument through Bad, whose
 * message quotes the text and the form that was expected. ReadDate tries a fixed ISO layout before
 * the locale's parser. ReadWindowRef, ReadGuard and ReadDayMask rely on ReadNumber for their
 * numeric parts, and ReadDayMask splits its input with SplitList.
 */
#include "platform/host/script_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "platform/locale/date_parse.h"

namespace platform::host {
namespace {

using platform::locale::Date;

// Being [[noreturn]] lets readers such as ReadSwitch end with a call to Bad and no return
// statement.
[[noreturn]] void Bad(std::string_view text, std::string_view expected) {
  throw std::invalid_argument("\"" + std::string(text) + "\" is not " + std::string(expected));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // Each byte is passed as unsigned char, since std::tolower needs a value that is not negative.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Only spaces and tabs are removed; other whitespace stays part of the text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads exactly `digits` digits at `pos`; -1 when they are not there.
int Digits(std::string_view text, size_t pos, size_t digits) {
  // Digits("2009-01", 5, 2) gives 1, while Digits("2009-1", 5, 2) gives -1 because 5 + 2 runs past
  // the 6 characters.
  if (pos + digits > text.size()) return -1;
  int value = 0;
  for (size_t i = pos; i < pos + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// yyyy-mm-dd[( |T)hh:mm[:ss]]; nothing when the text has another form.
std::optional<Date> ReadIsoDate(std::string_view text) {
  int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  // If day was read, the text is at least 10 long, so the short-circuit keeps text[4] and text[7]
  // in range.
  if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  // After the 10-character date, the only lengths accepted are 16 (hh:mm) and 19 (hh:mm:ss).
  // "2009-01-05 9:30" has 15 characters and returns nothing, which leaves it to the locale parser.
  if (text.size() > 10) {
    if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':') return std::nullopt;
    hour = Digits(text, 11, 2);
    minute = Digits(text, 14, 2);
    if (text.size() == 19 && text[16] == ':') {
      second = Digits(text, 17, 2);
    } else if (text.size() != 16) {
      return std::nullopt;
    }
    // A non-digit in the time part also returns nothing instead of throwing, so the locale parser
    // still gets its turn.
    if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
  }
  // Carry-over would quietly turn 2009-02-30 into March; a script means
  // what it says, so out-of-range fields are refused instead.
  if (month < 1 || month > 12 || day < 1 || day > platform::locale::DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    // Throwing here, rather than returning nothing, keeps text in ISO shape but with impossible
    // fields from being handed on to the locale parser.
    Bad(text, "a real date and time");
  }
  return platform::locale::FromParts(year, month, day, hour, minute, second);
}

}  // namespace

Date ReadDate(std::string_view text) {
  // Trimming comes first because ReadIsoDate demands exact lengths and positions.
  text = Trim(text);
  if (auto iso = ReadIsoDate(text)) return *iso;
  try {
    return platform::locale::ParseDateTime(text);
  } catch (const platform::locale::ParseError&) {
    Bad(text, "a date (yyyy-mm-dd hh:mm, or the short date and time of the locale)");
  }
}

int64_t LocalDateToEpochSeconds(Date date) {
  platform::locale::DateParts parts = platform::locale::Split(date);
  // The zeroed tm holds the local wall time, with year counted from 1900 and month from 0:
  // 2009-01-05 gives tm_year 109 and tm_mon 0. A tm_isdst of -1 leaves daylight saving for mktime
  // to decide.
  std::tm tm{};
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_hour = parts.hour;
  tm.tm_min = parts.minute;
  tm.tm_sec = parts.second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

int64_t ReadSpan(std::string_view text) {
  // 100 × 366 × 86400 = 3,162,240,000 seconds, which is more than a 32-bit int holds.
  constexpr int64_t kMaxSeconds = int64_t{100} * 366 * 86400;
  // The text needs at least one digit plus the unit letter.
  if (text.size() < 2) Bad(text, "a span such as 90s, 15m, 2h or 1d");
  int64_t unit = 0;
  switch (text.back()) {
    case 's': unit = 1; break;
    case 'm': unit = 60; break;
    case 'h': unit = 3600; break;
    case 'd': unit = 86400; break;
    // Unit letters are case-sensitive, so "2H" is refused.
    default: Bad(text, "a span such as 90s, 15m, 2h or 1d");
  }
  std::string_view digits = text.substr(0, text.size() - 1);
  int64_t count = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // Comparing count with kMaxSeconds / unit enforces the cap and keeps count * unit from
  // overflowing: "36600d" is allowed, since 3,162,240,000 / 86400 = 36600, and "36601d" is not.
  // The end check refuses "1.5h", and count <= 0 refuses "-5m" and "0s".
  if (error != std::errc() || end != digits.data() + digits.size() || count <= 0 || count > kMaxSeconds / unit) {
    Bad(text, "a span such as 90s, 15m, 2h or 1d (positive, at most 100 years)");
  }
  return count * unit;
}

int ReadNumber(std::string_view text, int min, int max) {
  int value = 0;
  // from_chars accepts no leading blanks or '+'. Empty text and values beyond int both come back
  // as an error, so they also reach Bad.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    Bad(text, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

bool ReadSwitch(std::string_view text) {
  std::string word = Lower(text);
  // The word is lowercased first, so "ON" and "Yes" match.
  if (word == "on" || word == "yes" || word == "true") return true;
  if (word == "off" || word == "no" || word == "false") return false;
  Bad(text, "on or off");
}

WindowRef ReadWindowRef(std::string_view text) {
  size_t colon = text.find(':');
  // The kind before the colon is matched in any case, and the number after it must be 1 to
  // 1000000. A bad number gets ReadNumber's message naming only the digits, as for "explorer:0".
  if (colon != std::string_view::npos) {
    std::string kind = Lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (kind == "explorer") return {WindowKind::kExplorer, ReadNumber(rest, 1, 1000000)};
    if (kind == "inspector") return {WindowKind::kInspector, ReadNumber(rest, 1, 1000000)};
  }
  Bad(text, "a window (explorer:<n> or inspector:<n>)");
}

std::optional<int> ReadGuard(std::string_view text) {
  // Unlike ReadSwitch, these words are case-sensitive. "refuse:0" is refused because k starts at
  // 1.
  if (text == "off") return std::nullopt;
  if (text == "refuse") return 1;
  if (text.starts_with("refuse:")) return ReadNumber(text.substr(7), 1, 1000000000);
  Bad(text, "a guard setting (off, refuse or refuse:<k>)");
}

int ReadDayMask(std::string_view text) {
  static const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
  // Text that starts with a digit is taken whole as a 7-bit mask from 0 to 127; otherwise it is
  // read as day names.
  if (!text.empty() && text.front() >= '0' && text.front() <= '9') return ReadNumber(text, 0, 127);
  int mask = 0;
  for (const std::string& part : SplitList(text, ',')) {
    std::string day = Lower(part);
    auto match = std::find_if(std::begin(kDays), std::end(kDays), [&](const char* name) {
      // A part picks the first day whose name it begins and needs at least three letters: "mon"
      // and "Monday" both give Monday, "tues" gives Tuesday, and "mo" is refused. "Mon,Wed" gives
      // 2 | 8 = 10.
      return day.size() >= 3 && std::string_view(name).starts_with(day);
    });
    if (match == std::end(kDays)) Bad(part, "a weekday (Sun, Mon, ... Sat)");
    mask |= 1 << (match - std::begin(kDays));
  }
  // The mask stays 0 only when the list had no non-empty part, such as "" or " , ,".
  if (mask == 0) Bad(text, "a list of weekdays");
  return mask;
}

// " a ; ;b" gives {"a", "b"}. The last piece is taken whole, because substr with npos runs to the
// end of the text.
std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (true) {
    size_t cut = text.find(separator);
    std::string_view part = Trim(text.substr(0, cut));
    if (!part.empty()) parts.emplace_back(part);
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return parts;
}

}  // namespace platform::host
