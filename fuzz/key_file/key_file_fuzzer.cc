// The key-file loader on any file content; the table it builds must answer
// every question without failing.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/keyinfo.h"
#include "common/slot.h"
#include "common/trace.h"

namespace {
std::filesystem::path folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = std::filesystem::temp_directory_path() / "tv-key-file-fuzzer";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  TraceOverall::instance().setLevel(9);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file("keys.txt", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  KeyInfo table("keys.txt");
  for (const auto& [key, row] : table.rows()) {
    for (int level = -1; level <= 4; ++level) {
      if (table.getCombo(key, level) > DROP) __builtin_trap();
    }
    table.isActivityIndicator(key);
    table.isInternalOnly(key);
  }
  table.getCombo("NotAKey", 3);
  SlotMap probe{{"Idle", ""}, {"KeyEntry", "x"}, {"Other", "y"}};
  table.holdsActivityIndicator(probe);
  return 0;
}
