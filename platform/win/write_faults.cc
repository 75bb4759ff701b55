/*
 * Picks a check for each write step: the calling thread's own check when that thread set it, else
 * the process-wide check, else none; a WriteKindScope with nullptr skips the lookup. Both checks
 * sit in one record guarded by one mutex. The chosen check is copied under the lock and called
 * outside it, so a check that blocks does not stall other threads' lookups. The answer, and what
 * it holds, lives as long as its WriteStep.
 */
#include "platform/win/write_faults.h"

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::win {
namespace {

struct CheckOfThread {
  std::mutex mu;
  WriteCheck check;
  std::thread::id thread;
  WriteCheck of_process;
};

// Never destroyed: steps are still made while the process ends (the
// trace's last close among them).
CheckOfThread& Current() {
  static auto* current = new CheckOfThread;
  return *current;
}

thread_local const char* kind_of_steps = "File";

}  // namespace

void SetProcessWriteCheck(WriteCheck check) {
  CheckOfThread& current = Current();
  std::lock_guard<std::mutex> g(current.mu);
  current.of_process = std::move(check);
}

// Only one thread's check is held: a call from another thread replaces it and moves it to that
// thread.
void SetWriteCheck(WriteCheck check) {
  CheckOfThread& current = Current();
  std::lock_guard<std::mutex> g(current.mu);
  current.check = std::move(check);
  current.thread = std::this_thread::get_id();
}

WriteStep::WriteStep(std::string_view member) {
  if (kind_of_steps == nullptr) return;
  WriteCheck check;
  {
    CheckOfThread& current = Current();
    std::lock_guard<std::mutex> g(current.mu);
    // A check set on another thread is passed over here, so this thread falls back to the
    // process-wide check.
    if (current.check && current.thread == std::this_thread::get_id()) {
      check = current.check;
    } else if (current.of_process) {
      check = current.of_process;
    } else {
      return;
    }
  }
  answer_ = check(kind_of_steps, member);
}

bool WriteStep::Refused() const {
  if (answer_.error == 0) return false;
  errno = answer_.error;
  return true;
}

WriteKindScope::WriteKindScope(const char* kind) : outer_(std::exchange(kind_of_steps, kind)) {}

WriteKindScope::~WriteKindScope() { kind_of_steps = outer_; }

}  // namespace platform::win
