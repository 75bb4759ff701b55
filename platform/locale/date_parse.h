// Reading dates and times typed by a user or written by FormatDate, in the
// locale in force: exactly what the short date, short time, long time and
// general date forms write is read back.
#pragma once

#include <stdexcept>
#include <string_view>

#include "platform/locale/automation_date.h"

namespace platform::locale {

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Accepts a short date, a short date followed by a time, or a time alone
// (which lands on day zero). Times are hours and minutes with optional
// seconds, in 24-hour form or with the locale's AM/PM designator; the
// locale's time separator and ":" are both read. A two-digit year means
// 1930..2029. Leading and trailing blanks are ignored.
// Throws ParseError naming the text and the expected form.
Date ParseDateTime(std::string_view text);

}  // namespace platform::locale
