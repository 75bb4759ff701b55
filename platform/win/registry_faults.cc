/*
 * Keeps one process-wide fault switch in an atomic, so threads can set and read it without racing.
 */
#include "platform/win/registry_faults.h"

#include <atomic>

namespace platform::win::registry {
namespace {
std::atomic<WriteFault> fault{WriteFault::kNone};
}  // namespace

void SetWriteFault(WriteFault f) { fault.store(f); }
WriteFault CurrentWriteFault() { return fault.load(); }

}  // namespace platform::win::registry
