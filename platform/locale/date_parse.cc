/*
 * Parses a date, a time, or a date followed by a time, in the locale in force. A Reader cursor
 * walks the trimmed text. ReadDate follows the parts of the locale's short date picture, and
 * ReadTime reads an hour with optional minutes and seconds and an AM/PM designator placed before
 * or after. ParseDateTime tries the date first; when that fails, it rewinds and reads a time alone
 * on day zero. Leftover text, or an empty text, throws ParseError.
 */
#include "platform/locale/date_parse.h"

#include <cctype>
#include <optional>
#include <string>

#include "platform/locale/date_pattern.h"
#include "platform/locale/locale.h"

namespace platform::locale {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool AtEnd() const { return pos_ >= s_.size(); }
  size_t Position() const { return pos_; }
  void Rewind(size_t pos) { pos_ = pos; }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[pos_])) ++pos_;
  }

  // Up to `max` digits, at least one.
  std::optional<int> Digits(size_t max, size_t* count = nullptr) {
    size_t start = pos_;
    int value = 0;
    while (!AtEnd() && pos_ - start < max && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      value = value * 10 + (s_[pos_++] - '0');
    }
    // The count is reported even when no digit is read, as 0; ReadYear relies on it to tell two
    // digits from four.
    if (count) *count = pos_ - start;
    if (pos_ == start) return std::nullopt;
    return value;
  }

  bool Consume(std::string_view text, bool ignore_case = false) {
    // An empty text never matches, so an empty am or pm string in the locale falls through to the
    // fixed spellings.
    if (text.empty() || s_.size() - pos_ < text.size()) return false;
    std::string_view here = s_.substr(pos_, text.size());
    if (ignore_case ? !EqualsIgnoringCase(here, text) : here != text) return false;
    pos_ += text.size();
    return true;
  }

  // The index of the longest name that stands here, or -1.
  template <size_t N>
  int Name(const std::array<std::string, N>& names) {
    int best = -1;
    size_t best_length = 0;
    for (size_t i = 0; i < N; ++i) {
      const std::string& n = names[i];
      // The longest match wins, so a name that is a prefix of another never cuts the longer one
      // short; with no match the position stays where it was.
      if (n.size() > best_length && s_.size() - pos_ >= n.size() && EqualsIgnoringCase(s_.substr(pos_, n.size()), n)) {
        best = static_cast<int>(i);
        best_length = n.size();
      }
    }
    pos_ += best_length;
    return best;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

// Two-digit years 00..29 become 2000..2029, and 30..99 become 1930..1999.
int WindowTwoDigitYear(int year) { return year < 30 ? 2000 + year : 1900 + year; }

bool ReadLiteral(Reader& r, std::string_view literal) {
  for (char c : literal) {
    // A blank in the picture skips any run of blanks, none included, so the text may have more or
    // fewer blanks there than the picture.
    if (IsBlank(c)) {
      r.SkipBlanks();
    } else if (!r.Consume(std::string_view(&c, 1), true)) {
      return false;
    }
  }
  return true;
}

bool ReadYear(Reader& r, Field field, int& year) {
  size_t count = 0;
  auto digits = r.Digits(field == Field::kYear4 ? 4 : 2, &count);
  if (!digits) return false;
  // Two digits or fewer are windowed even for a four-digit field, so "24" reads as 2024; "0024"
  // reads as 24 and is rejected below as less than 100.
  year = count <= 2 ? WindowTwoDigitYear(*digits) : *digits;
  return true;
}

// A date by the short date picture; false when the text does not hold one.
bool ReadDate(Reader& r, const std::shared_ptr<const Locale>& l, DateParts& d) {
  int day = 0, month = 0, year = 0;
  const std::shared_ptr<const Pattern> picture = CachedLocalePicture(l, l->short_date);
  for (const auto& part : *picture) {
    std::optional<int> n;
    switch (part.field) {
      case Field::kLiteral:
        if (!ReadLiteral(r, part.text)) return false;
        continue;
      case Field::kDay:
      case Field::kDay2:
        if (!(n = r.Digits(2))) return false;
        day = *n;
        continue;
      case Field::kMonth:
      case Field::kMonth2:
        if (!(n = r.Digits(2))) return false;
        month = *n;
        continue;
      case Field::kMonthAbbreviation:
      case Field::kMonthName: {
        int full = r.Name(l->month_names);
        // Full names are tried before abbreviations, so a full name is not read as its
        // abbreviation followed by leftover letters.
        int index = full >= 0 ? full : r.Name(l->month_abbreviations);
        if (index < 0) return false;
        month = index + 1;
        continue;
      }
      case Field::kDayAbbreviation:
      case Field::kDayName:
        // A day name is read and checked, but it does not set the date.
        if (r.Name(l->day_names) < 0 && r.Name(l->day_abbreviations) < 0) return false;
        continue;
      case Field::kYearShort:
      case Field::kYear2:
      case Field::kYear4:
        if (!ReadYear(r, part.field, year)) return false;
        continue;
      default:
        return false;  // a time field in a date picture
    }
  }
  // The calendar checks come after the whole picture has been read, so day 31 is rejected in a
  // 30-day month and any year below 100 fails.
  if (month < 1 || month > 12 || year < 100 || day < 1 || day > DaysInMonth(year, month)) return false;
  d.year = year;
  d.month = month;
  d.day = day;
  return true;
}

// +1 for PM, -1 for AM, 0 when no designator stands here.
int ReadDesignator(Reader& r, const Locale& l) {
  // The locale's own spelling is tried first, and "AM" before "A", so the whole designator is
  // consumed.
  if (r.Consume(l.am, true) || r.Consume("AM", true) || r.Consume("A", true)) return -1;
  if (r.Consume(l.pm, true) || r.Consume("PM", true) || r.Consume("P", true)) return 1;
  return 0;
}

bool ReadTimeSeparator(Reader& r, const Locale& l) { return r.Consume(l.time_separator) || r.Consume(":"); }

bool ReadTime(Reader& r, const Locale& l, DateParts& d) {
  int designator = ReadDesignator(r, l);  // some locales put it first
  r.SkipBlanks();
  auto hour = r.Digits(2);
  if (!hour) return false;
  int minute = 0, second = 0;
  if (ReadTimeSeparator(r, l)) {
    auto m = r.Digits(2);
    if (!m) return false;
    minute = *m;
    if (ReadTimeSeparator(r, l)) {
      auto s = r.Digits(2);
      if (!s) return false;
      second = *s;
    }
  } else if (designator == 0) {
    // A bare number is not a time unless a designator follows ("9 AM").
    size_t before = r.Position();
    r.SkipBlanks();
    // The position is put back to before the blanks, so the designator is read again below and the
    // hour keeps its value.
    if (ReadDesignator(r, l) == 0) return false;
    r.Rewind(before);
  }
  if (designator == 0) {
    r.SkipBlanks();
    designator = ReadDesignator(r, l);
  }
  int h = *hour;
  if (designator != 0) {
    if (h < 1 || h > 12) return false;
    // 12 AM becomes hour 0, 12 PM hour 12 and 1 PM hour 13; with a designator, hours 0 and 13..23
    // are refused.
    h = h % 12 + (designator > 0 ? 12 : 0);
  }
  if (h > 23 || minute > 59 || second > 59) return false;
  d.hour = h;
  d.minute = minute;
  d.second = second;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Date ParseDateTime(std::string_view text) {
  auto l = CurrentLocale();
  std::string_view trimmed = Trim(text);
  DateParts d;
  Reader r(trimmed);
  bool ok = false;
  if (ReadDate(r, l, d)) {
    r.SkipBlanks();
    ok = r.AtEnd() || (ReadTime(r, *l, d) && (r.SkipBlanks(), r.AtEnd()));
  } else {
    // A failed date read may have filled d and moved the cursor, so both are reset; a time alone
    // then lands on day zero.
    d = DateParts{};
    r.Rewind(0);
    ok = ReadTime(r, *l, d) && (r.SkipBlanks(), r.AtEnd());
  }
  if (!ok || trimmed.empty()) {
    throw ParseError("\"" + std::string(text) + "\" is not a date or time in the form " + l->short_date + " " +
                     l->short_time);
  }
  // Only a checked date and time reach FromParts, so no carry-over happens here.
  return FromParts(d);
}

}  // namespace platform::locale
