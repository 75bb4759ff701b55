// Date and time patterns compiled into fields, so that one renderer and one
// reader serve both kinds of pattern the product uses:
//  - locale pictures (sShortDate, sLongDate, ...), letters as in locale.h;
//  - fixed patterns written in code: d dd ddd dddd, m mm mmm mmmm (minutes
//    after an hour or before seconds), yy yyyy, h hh, n nn, s ss, AM/PM,
//    "/" and ":" standing for the locale's separators, "quoted" or \escaped
//    text. Hours are 24-hour unless AM/PM is present.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/automation_date.h"
#include "platform/locale/locale.h"

namespace platform::locale {

enum class Field {
  kLiteral,
  kDay, kDay2, kDayAbbreviation, kDayName,
  kMonth, kMonth2, kMonthAbbreviation, kMonthName,
  kYearShort, kYear2, kYear4,
  kHour12, kHour12Padded, kHour24, kHour24Padded,
  kMinute, kMinute2,
  kSecond, kSecond2,
  kAmPmInitial, kAmPm,
};

struct PatternPart {
  Field field = Field::kLiteral;
  std::string text;  // kLiteral only
};

using Pattern = std::vector<PatternPart>;

// Throws std::invalid_argument for a letter run that has no meaning (e.g.
// "yyy" in a fixed pattern).
Pattern CompileLocalePicture(std::string_view picture);
Pattern CompileFixedPattern(std::string_view pattern, const Locale& locale);

// The same, compiled at first use on each thread and kept while `locale` is
// the locale in use there: a date is formatted far more often than its
// pattern changes. Throws as the compilers do (and keeps nothing then).
std::shared_ptr<const Pattern> CachedLocalePicture(const std::shared_ptr<const Locale>& locale,
                                                   std::string_view picture);
std::shared_ptr<const Pattern> CachedFixedPattern(const std::shared_ptr<const Locale>& locale,
                                                  std::string_view pattern);

std::string Render(const Pattern& pattern, Date date, const Locale& locale);

}  // namespace platform::locale
