// Reading a setting or field text as a whole number, the way the add-in's
// conversions do: an optional sign and digits, blanks around them allowed.
#pragma once

#include <cstdint>
#include <string>

// The number in `text`. Raises "Type mismatch" for a text that
// is not a whole number (including "") and "Overflow" for one beyond the
// 32-bit range.
int32_t WholeNumber(const std::string& text);
