// Plain-text output of the host's recorders: one record a line, so that a
// person can read it and a test can compare it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/automation_date.h"

namespace platform::host {

// `text` on one line: CR, LF, tab and other control characters written as
// \r, \n, \t and \xHH, as the script quotes them. Backslashes stay as
// they are, so that folder paths read as people write them.
std::string OneLine(std::string_view text);

// "2009-01-05 09:30" (seconds only when there are any); "" for the zero
// date. The same in every locale, as the script writes dates.
std::string DateText(platform::locale::Date date);

// Writes a header row and the rows with the columns padded to line up; no
// line ends in blanks.
void WriteTable(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows);

}  // namespace platform::host
