// A tracker running, as the import meets it: the desktop's writers' mutex
// held by a thread of its own from construction to destruction, as a
// tracker holds it while it writes the day's files.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/tracker_writer_mutex.h"
#include "platform/win/win32.h"

namespace testing_support {

class RunningTracker {
 public:
  RunningTracker()
      : holder_([this] {
          const HANDLE mutex = CreateMutex(nullptr, FALSE, kTrackerWriterMutexName);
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
  ~RunningTracker() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ended_ = true;
    }
    changed_.notify_all();
    holder_.join();
  }
  RunningTracker(const RunningTracker&) = delete;
  RunningTracker& operator=(const RunningTracker&) = delete;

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

}  // namespace testing_support
