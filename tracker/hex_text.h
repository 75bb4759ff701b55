// Numbers and window handles in the hexadecimal the tracker's traces use.
#pragma once

#include <cstdint>
#include <string>

#include "common/version.h"
#include "platform/win/win32_types.h"

TV_VERSION_RECORD(hex_text_h)

namespace tracker {

// Lower-case hexadecimal, zero-filled to at least `width` digits.
std::string hexText(uint32_t value, int width = 0);

template <typename H>
std::string handleHex(H handle) {
  return hexText(platform::win::NumberFromHandle(handle));
}

}  // namespace tracker
