/*
 * Backs unnamed mutex handles with a std::mutex and condition variable, passes named ones to
 * OpenNamedMutex, and maps the Win32 create, wait and release calls onto WaitableMutex through the
 * handle table. WaitForSingleObject and ReleaseMutex look the handle up on each call and fail with
 * ERROR_INVALID_HANDLE when it names no mutex.
 */
#include <condition_variable>
#include <mutex>

#include "platform/win/clock.h"
#include "platform/win/kernel_mutex.h"
#include "platform/win/win32_kernel.h"

namespace platform::win {
namespace {

// An unnamed mutex, of this process alone.
class KernelMutex : public WaitableMutex {
 public:
  DWORD Wait(DWORD milliseconds) override {
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(mu_);
    // A repeat wait by the owner only deepens the hold, so two waits need two releases before
    // another thread can take it.
    if (owner_ == self) {
      ++depth_;
      return WAIT_OBJECT_0;
    }
    auto free = [this] { return owner_ == 0; };
    if (milliseconds == INFINITE) {
      cv_.wait(lock, free);
    } else {
      // Elapsed-clock microseconds: 250 ms from elapsed 1,000,000 gives 1,250,000. Widening to
      // int64 before the multiply keeps large waits from overflowing.
      int64_t deadline = clock::ElapsedMicros() + static_cast<int64_t>(milliseconds) * 1000;
      if (!clock::WaitUntil(lock, cv_, deadline, free)) return WAIT_TIMEOUT;
    }
    owner_ = self;
    depth_ = 1;
    return WAIT_OBJECT_0;
  }

  bool Release() override {
    std::lock_guard<std::mutex> g(mu_);
    if (owner_ != GetCurrentThreadId()) return false;
    if (--depth_ == 0) {
      owner_ = 0;
      // One waiter is enough, because whoever wakes takes the whole hold.
      cv_.notify_one();
    }
    return true;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  DWORD owner_ = 0;  // thread number, 0 when free
  int depth_ = 0;
};

}  // namespace
}  // namespace platform::win

using platform::win::KernelMutex;
using platform::win::WaitableMutex;

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  if (name != nullptr) {
    // A named mutex cannot be created already held; only an unnamed one can.
    if (initial_owner) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    std::shared_ptr<WaitableMutex> mutex = platform::win::OpenNamedMutex(name);
    if (mutex == nullptr) return nullptr;
    SetLastError(ERROR_SUCCESS);
    return platform::win::RegisterKernelObject(mutex);
  }
  auto mutex = std::make_shared<KernelMutex>();
  if (initial_owner) mutex->Wait(INFINITE);
  SetLastError(ERROR_SUCCESS);
  return platform::win::RegisterKernelObject(mutex);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto mutex = platform::win::FindKernelObjectOf<WaitableMutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return mutex->Wait(milliseconds);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = platform::win::FindKernelObjectOf<WaitableMutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mutex->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
