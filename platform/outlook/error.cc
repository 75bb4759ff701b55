/*
 * Raise joins object, call and problem into one description and throws Error with the given
 * number; CheckIndex uses it for 1-based indexes.
 */
#include "platform/outlook/error.h"

namespace platform::outlook {

Error::Error(long number, const std::string& description) : std::runtime_error(description), number_(number) {}

void Raise(std::string_view object, std::string_view call, std::string_view problem, long number) {
  std::string description(object);
  description += '.';
  description += call;
  description += ": ";
  description += problem;
  throw Error(number, description);
}

void CheckIndex(std::string_view object, int index, size_t count) {
  // Zero or negative indexes fail before the cast, so no negative int is turned into a huge
  // size_t.
  if (index < 1 || static_cast<size_t>(index) > count) {
    Raise(object, "Item", "index " + std::to_string(index) + " is out of range");
  }
}

}  // namespace platform::outlook
