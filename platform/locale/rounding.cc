/*
 * Rounds doubles to the nearest integer, with halves going to the even neighbour, and narrows them
 * to 16-bit or 32-bit integers with a range check. The current floating-point rounding mode is set
 * only for the one call and is restored afterwards.
 */
#include "platform/locale/rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform::locale {
namespace {

template <typename T>
T RoundedInRange(double value) {
  // Example for int16_t: 32766.5 rounds to 32766 and is kept; 32767.5 rounds to 32768 and throws.
  double r = RoundHalfEven(value);
  // Written as a negated conjunction, so NaN, which fails both comparisons, also throws.
  if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max())) {
    throw std::overflow_error("Overflow");
  }
  return static_cast<T>(r);
}

}  // namespace

double RoundHalfEven(double value) {
  // nearbyint follows the rounding mode, which may have been changed.
  int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(value);
  std::fesetround(saved);
  return r;
}

int16_t ToInt16(double value) { return RoundedInRange<int16_t>(value); }
int32_t ToInt32(double value) { return RoundedInRange<int32_t>(value); }

}  // namespace platform::locale
