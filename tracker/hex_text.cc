#include "tracker/hex_text.h"

#include <cstdio>

TV_VERSION_RECORD(hex_text_cc)

namespace tracker {

std::string hexText(uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, static_cast<unsigned>(value));
  return text;
}

}  // namespace tracker
