/*
 * Keeps one process-wide atomic error number, which each text-stream write reads. 0 means no
 * fault.
 */
#include "platform/fso/write_faults.h"

#include <atomic>

namespace platform::fso {
namespace {
std::atomic<int> fault{0};
}  // namespace

void SetWriteFault(int error_number) { fault.store(error_number); }
int CurrentWriteFault() { return fault.load(); }

}  // namespace platform::fso
