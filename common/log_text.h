// One form for outside text in a log line, shared by the tracker's trace and
// the add-ins' debug log: whatever a value holds (a window title, a browser
// address, a granule line with a NUL or bytes of another code page), it
// stays on its line and sends nothing to the terminal that shows the log.
// Trace-free and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace log_text {

// Appends `text` to `out`: a control byte is written as \r, \n, \t or \xHH
// (ESC as \x1B, BEL as \x07), and so is each byte of a C1 control and of a
// sequence that is not UTF-8. A backslash stays as it is: a log is read by
// people and searched, never parsed back.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace log_text
