// Hive files are outside input (a person may edit them): parsing must never
// crash, and whatever parses must come back unchanged from its written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::win::registry;
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
  Hive hive;
  ParseError error;
  if (!ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), kRoot, &hive, &error)) return 0;
  const std::string text = FormatRegFile(hive, kRoot);
  Hive again;
  if (!ParseRegFile(text, kRoot, &again, &error) || !(again == hive) || FormatRegFile(again, kRoot) != text) {
    std::abort();
  }
  return 0;
}
