// The key-file loader on any file content; the table it builds must answer
// every question without failing.
#include <cstdint>
#include <fstream>

#include "common/keyinfo.h"
#include "common/slot.h"
#include "common/trace.h"
#include "fuzz/support/private_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader below reads "keys.txt" by a relative name, so it lands in this run's private
  // folder.
  fuzz_support::EnterPrivateFolder("tv-key-file-fuzzer-");
  TraceOverall::instance().setLevel(9);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The stream closes at the end of this scope, before KeyInfo opens the file.
    std::ofstream file("keys.txt", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  KeyInfo table("keys.txt");
  for (const auto& [key, row] : table.rows()) {
    for (int level = -1; level <= 4; ++level) {
      // Every loaded key at every level from -1 to 4 must give a combo no greater than DROP.
      if (table.getCombo(key, level) > DROP) __builtin_trap();
    }
    table.isActivityIndicator(key);
    table.isInternalOnly(key);
  }
  // A key that is not in the table must be answered without failing too.
  table.getCombo("NotAKey", 3);
  SlotMap probe{{"Idle", ""}, {"KeyEntry", "x"}, {"Other", "y"}};
  table.holdsActivityIndicator(probe);
  return 0;
}
