// Number conversions with the rounding the add-ins were written against:
// halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), and a 16-bit integer
// overflows above 32767 instead of wrapping.
#pragma once

#include <cstdint>

namespace platform::locale {

double RoundHalfEven(double value);

// Rounded half to even; throws std::overflow_error ("Overflow") outside the
// 16-bit or 32-bit signed range, or for a value that is not a number.
int16_t ToInt16(double value);
int32_t ToInt32(double value);

}  // namespace platform::locale
