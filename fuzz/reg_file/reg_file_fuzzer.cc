// Hive files are outside input (a person may edit them): parsing must never
// crash, whatever parses must come back unchanged from its written form, and
// no input may take more than a second of the processor's time: the work is
// bounded by the input. Processor time, not the clock on the wall, so that a
// busy machine that runs other work between two steps fails nothing.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <string_view>

#include "platform/win/registry_file.h"

namespace {

// Kept out of the coverage tracing: the fuzzer would take the clock values
// compared here for values to put into inputs, and a pass would then depend
// on the moment and the machine.
__attribute__((no_sanitize("coverage"))) bool TookOverASecond(std::clock_t start) {
  return std::clock() - start > CLOCKS_PER_SEC;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::win::registry;
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
  const std::clock_t start = std::clock();
  Hive hive;
  ParseError error;
  if (ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), kRoot, &hive, &error)) {
    const std::string text = FormatRegFile(hive, kRoot);
    Hive again;
    if (!ParseRegFile(text, kRoot, &again, &error) || !(again == hive) || FormatRegFile(again, kRoot) != text) {
      std::abort();
    }
  }
  if (TookOverASecond(start)) std::abort();
  return 0;
}
