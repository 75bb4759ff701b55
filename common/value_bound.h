// The bound on one value the system records from outside (a window title, a
// page's address, a mail's subject or recipients): a value longer than the
// bound is cut, and ends with the cut mark, wherever it is written (the
// tracker's slot lines, the granularizer's granule lines, Mailsnap's e-mail
// records) and wherever a longer one from an older file is read (the
// import). No real title or address comes near it; without it, one page with
// an address of megabytes fills the disk with a copy at every second.
//
// The bound is on the value as the line holds it, escapes included, so that
// a granule line's value read back is the value written, and a cut value is
// never cut again. Trace-free and dependency-free: every deliverable links it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most this many bytes of a value, its cut mark included.
inline constexpr size_t kValueBound = 64 * 1024;
// What ends a value that was cut. It holds none of the characters the line
// forms escape or split at ('&', '<', '|', a line end).
inline constexpr std::string_view kValueCutMark = "\xE2\x80\xA6[cut]";

// How many of the value's first bytes a cut keeps; the whole value when it
// is within the bound. A cut falls before a UTF-8 character that it would
// split and before an XML escape ("&amp;", "&#x1F600;") it would split.
size_t valueKeptLength(std::string_view value);

// The value, or its kept start and the cut mark.
std::string boundedValue(std::string_view value);

// Cuts `value`, the text appended to `line` from `from` on, in place.
void boundValueAt(std::string& line, size_t from);
