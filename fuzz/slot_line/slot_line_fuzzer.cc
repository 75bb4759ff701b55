// The slot line reader on any bytes, in both forms, and the writers on what
// it reads: nothing may crash, and a pipe-form line must read back to a slot
// of no more keys.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "common/slot.h"
#include "common/trace.h"
#include "fuzz/support/private_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The trace files go into a folder of their own, and stay empty.
  fuzz_support::EnterPrivateFolder("tv-slot-line-fuzzer-");
  TraceOverall::instance().setLevel(9);
  Slot::setKeyFile(std::nullopt);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    Slot slot(text.substr(start, end - start));
    std::ostringstream pipe, xml;
    pipe << slot;
    writeXml(xml, slot);
    Slot again(pipe.str());
    if (again.size() > slot.size()) __builtin_trap();
    Slot fromXml(xml.str());
    start = end + 1;
  }
  return 0;
}
