/*
 * Reads a whole number strictly. Spaces, but not tabs, are trimmed at both ends. One optional sign
 * must then be followed only by decimal digits; anything else raises a type mismatch, and values
 * outside 32 bits raise overflow.
 */
#include "addin/core/whole_number.h"

#include <cctype>
#include <limits>

#include "addin-shared/step_error.h"

int32_t WholeNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  if (i == std::string::npos) throw step_error::TypeMismatch();
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i > end) throw step_error::TypeMismatch();
  int64_t value = 0;
  for (; i <= end; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) throw step_error::TypeMismatch();
    value = value * 10 + (c - '0');
    // Checked per digit, so a long run of digits cannot overflow `value`.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) throw step_error::Overflow();
  }
  // "-2147483648" passes the per-digit limit as 2147483648 and fits once negated; "+2147483648" is
  // caught at the next check.
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) throw step_error::Overflow();
  return static_cast<int32_t>(value);
}
