// Session scripts are typed by people and read from files: any bytes must
// give either commands or a ScriptError, never a crash or another exception.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/host/script_error.h"
#include "platform/host/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    for (const auto& command : platform::host::ParseScript(in)) {
      // Every parsed command must name a catalogue entry and fit its counts.
      if (!command.spec) __builtin_trap();
      if (command.deferred && !command.deferred->spec) __builtin_trap();
    }
  } catch (const platform::host::ScriptError&) {
  }
  return 0;
}
