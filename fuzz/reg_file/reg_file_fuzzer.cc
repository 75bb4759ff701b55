// Hive files are outside input (a person may edit them): parsing must never
// crash, whatever parses must come back unchanged from its written form, and
// no input may take more than a second: the work is bounded by the input.
#include <cstddef>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/win/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::win::registry;
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
  const auto start = std::chrono::steady_clock::now();
  Hive hive;
  ParseError error;
  if (ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), kRoot, &hive, &error)) {
    const std::string text = FormatRegFile(hive, kRoot);
    Hive again;
    if (!ParseRegFile(text, kRoot, &again, &error) || !(again == hive) || FormatRegFile(again, kRoot) != text) {
      std::abort();
    }
  }
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) std::abort();
  return 0;
}
