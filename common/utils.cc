/*
 * Reads leading integers from text with saturation and does the calendar arithmetic on yyyymmdd
 * day numbers. It turns times, shifted by the process-wide clockOffset, into local day numbers and
 * seconds since midnight, steps a day forward or back, checks day numbers, and counts days between
 * two of them through noon standard-time instants. setTimeOffset is the only function here that
 * writes clockOffset, and dateOf and secondsSinceMidnight add it before converting.
 */
#include "common/utils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/win/clock.h"

TV_VERSION_RECORD(utils_cc)

int64_t clockOffset = 0;

namespace {

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int month, int year) {
  switch (month) {
    case 2: return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

// Splits a time into local calendar fields; the fields start zeroed.
std::tm localFields(int64_t time) {
  std::tm fields{};
  time_t t = static_cast<time_t>(time);
  localtime_r(&t, &fields);
  return fields;
}

}  // namespace

int64_t leadingInteger(std::string_view text) {
  auto isDigit = [&text](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  size_t i = 0;
  bool negative = false;
  // Blanks and a sign are looked for only when the text does not start with a digit: "  -42x"
  // skips two blanks, takes the minus, reads 42 and returns -42.
  if (!text.empty() && !isDigit(0)) {  // most values start with their digits
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  }
  // Up to 18 digits cannot overflow: they are read without checks, which is
  // all nearly every value needs.
  const size_t uncheckedEnd = std::min(text.size(), i + 18);
  int64_t value = 0;
  for (; i < uncheckedEnd; ++i) {
    // Unsigned subtraction makes any character below '0' wrap to a large value, so one comparison
    // rejects every non-digit.
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  if (i == text.size() || !isDigit(i)) return negative ? -value : value;
  // Further digits are accumulated as a negative number, whose range is the
  // wider one, and saturate.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  value = -value;
  for (; i < text.size() && isDigit(i); ++i) {
    int digit = text[i] - '0';
    // Stops before value * 10 - digit could pass the minimum; a positive text that reaches the
    // minimum this way returns the maximum below.
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int leadingInt(std::string_view text) {
  int64_t v = leadingInteger(text);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool setTimeOffset(const std::string& text) {
  int64_t now = platform::win::clock::Time();
  std::tm fields = localFields(now);
  int year, month, day, hour, minute, second;
  // Returns before clockOffset is touched when any of the six numbers is missing.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) {
    return false;
  }
  // Both 2006 and 106 give tm_year 106.
  fields.tm_year = year > 1900 ? year - 1900 : year;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;  // tm_isdst stays that of now
  clockOffset = static_cast<int64_t>(std::mktime(&fields)) - now;
  return true;
}

int dateOf(int64_t time) {
  std::tm f = localFields(time + clockOffset);
  // 2008-02-29 gives 20080229.
  return (f.tm_year + 1900) * 10000 + (f.tm_mon + 1) * 100 + f.tm_mday;
}

int secondsSinceMidnight(int64_t time) {
  std::tm f = localFields(time + clockOffset);
  return f.tm_hour * 3600 + f.tm_min * 60 + f.tm_sec;
}

int nextDate(int d) {
  int day = d % 100 + 1;
  int month = (d / 100) % 100;
  int year = d / 10000;
  bool thirtyDays = month == 4 || month == 6 || month == 9 || month == 11;
  // 20070228 gives day 29, past February's 28 in a common year, so it becomes 20070301; 20081231
  // gives day 32 and rolls over to 20090101.
  bool over = day == 32 || (day == 31 && thirtyDays) ||
              (month == 2 && (day == 30 || day == (isLeapYear(year) ? 29 : 28) + 1));
  if (!over) return d + 1;
  day = 1;
  if (++month == 13) {
    month = 1;
    ++year;
  }
  return year * 10000 + month * 100 + day;
}

int previousDate(int d) {
  if (d % 100 > 1) return d - 1;
  int month = (d / 100) % 100 - 1;
  int year = d / 10000;
  if (month == 0) {
    month = 12;
    --year;
  }
  // 20080301 steps back to 20080229, and 20080101 to 20071231.
  return year * 10000 + month * 100 + daysInMonth(month, year);
}

bool isValidDate(int d) {
  int day = d % 100;
  int month = (d / 100) % 100;
  int year = d / 10000;
  return year >= 1900 && year <= 2200 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(month, year);
}

int64_t dateToTime(int d) {
  std::tm f{};
  // Noon in standard time (tm_isdst 0) keeps the instant far from midnight, so a daylight-saving
  // shift cannot move it into another day.
  f.tm_hour = 12;
  f.tm_mday = d % 100;
  f.tm_mon = (d / 100) % 100 - 1;
  f.tm_year = d / 10000 - 1900;
  f.tm_isdst = 0;
  return static_cast<int64_t>(std::mktime(&f));
}

int daysBetween(int later, int earlier) {
  // The added half day rounds to the nearest whole day, so a difference a few hours off a whole
  // number of days still counts right.
  double seconds = static_cast<double>(dateToTime(later) - dateToTime(earlier)) + 86400 / 2;
  return static_cast<int>(seconds / 86400);
}

std::string intToString(int64_t n) { return std::to_string(n); }

void assignInteger(std::string& text, int64_t n) {
  char digits[24];
  // 24 bytes hold any int64_t's at most 20 characters; to_chars writes no terminator, so the
  // length comes from the returned pointer.
  const auto written = std::to_chars(digits, digits + sizeof digits, n);
  text.assign(digits, static_cast<size_t>(written.ptr - digits));
}

std::string dateString(int64_t time) { return intToString(dateOf(time)); }
