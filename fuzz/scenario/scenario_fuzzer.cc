// Scenario files are outside input: any bytes must parse into steps or
// line-numbered errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = platform::win::sim::scenario::Parse(text);
  for (const auto& e : result.errors) {
    if (e.line <= 0) __builtin_trap();
  }
  return 0;
}
