#include "platform/win/fault_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace platform::win {
namespace {

// Room for the filter's own work (formatting a report line of a few
// kilobytes) on top of what the kernel needs for the signal frame.
size_t FaultStackSize() {
  long minimum = ::sysconf(_SC_SIGSTKSZ);
  return std::max<size_t>(64 * 1024, minimum > 0 ? static_cast<size_t>(minimum) * 4 : 0);
}

}  // namespace

void* InstallFaultStack() {
  stack_t current;
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return nullptr;
  const size_t size = FaultStackSize();
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  stack_t stack = {};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (::sigaltstack(&stack, nullptr) != 0) {
    ::munmap(memory, size);
    return nullptr;
  }
  return memory;
}

void ReleaseFaultStack(void* stack) {
  if (stack == nullptr) return;
  stack_t off = {};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  ::munmap(stack, FaultStackSize());
}

}  // namespace platform::win
