// A tracker running, as the import meets it: the desktop's writers' mutex
// held by a thread of its own from construction to destruction, as a
// tracker holds it while it writes the day's files; and a granularizer
// writing a batch of granules, the append mutex held alike, as it holds it
// while it writes.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/tracker_writer_mutex.h"
#include "platform/win/win32.h"

namespace testing_support {

// A named mutex of the desktop held by a thread of its own.
class HeldMutex {
 public:
  explicit HeldMutex(const char* name)
      : holder_([this, name] {
          const HANDLE mutex = CreateMutex(nullptr, FALSE, name);
          const DWORD wait = mutex != nullptr ? WaitForSingleObject(mutex, INFINITE) : WAIT_FAILED;
          std::unique_lock<std::mutex> lock(mu_);
          held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
          taken_ = true;
          changed_.notify_all();
          changed_.wait(lock, [this] { return ended_; });
          if (held_) ReleaseMutex(mutex);
          if (mutex != nullptr) CloseHandle(mutex);
        }) {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [this] { return taken_; });
  }
  ~HeldMutex() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ended_ = true;
    }
    changed_.notify_all();
    holder_.join();
  }
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;

  // The mutex was had: a test that needs it asserts this.
  bool held() const { return held_; }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool taken_ = false;
  bool ended_ = false;
  bool held_ = false;
  std::thread holder_;  // last: it starts once the members it uses are made
};

class RunningTracker : public HeldMutex {
 public:
  RunningTracker() : HeldMutex(kTrackerWriterMutexName) {}
};

class GranularizerWriting : public HeldMutex {
 public:
  GranularizerWriting() : HeldMutex(kGranuleAppendMutexName) {}
};

}  // namespace testing_support
