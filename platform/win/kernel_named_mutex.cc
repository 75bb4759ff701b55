// Named mutexes: a lock file per name in desktop/objects under the system
// root, held with flock, so the hold ends with its process however that
// ends. While held the file carries the owner's process number; a new owner
// that finds it still there took the mutex over from an owner that ended
// without releasing it (WAIT_ABANDONED).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "platform/win/clock.h"
#include "platform/win/kernel_mutex.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_kernel.h"

namespace platform::win {
namespace {

// How often a wait looks again at a lock another process holds: its
// release wakes nobody here.
constexpr auto kPollStep = std::chrono::milliseconds(1);

// Any text may name a mutex; the file name keeps letters, digits, '-' and
// '_' and writes every other byte as %XX.
std::string FileNameOf(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_') {
      file += c;
    } else {
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 0xF];
    }
  }
  return file;
}

class NamedMutex : public WaitableMutex {
 public:
  explicit NamedMutex(int fd) : fd_(fd) {}
  ~NamedMutex() override { ::close(fd_); }

  DWORD Wait(DWORD milliseconds) override {
    const DWORD self = GetCurrentThreadId();
    const int64_t deadline =
        milliseconds == INFINITE ? INT64_MAX : clock::ElapsedMicros() + static_cast<int64_t>(milliseconds) * 1000;
    std::unique_lock<std::mutex> lock(mu_);
    if (owner_ == self) {
      ++depth_;
      return WAIT_OBJECT_0;
    }
    for (;;) {
      if (owner_ == 0) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return TakeOver(self);
        if (errno != EWOULDBLOCK && errno != EINTR) {
          SetLastErrorFromErrno();
          return WAIT_FAILED;
        }
      }
      if (clock::ElapsedMicros() >= deadline) return WAIT_TIMEOUT;
      released_.wait_for(lock, kPollStep);
    }
  }

  bool Release() override {
    std::lock_guard<std::mutex> g(mu_);
    if (owner_ != GetCurrentThreadId()) return false;
    if (--depth_ == 0) {
      // The mark goes before the lock: a new owner never finds it.
      if (::ftruncate(fd_, 0) != 0) SetLastErrorFromErrno();
      ::flock(fd_, LOCK_UN);
      owner_ = 0;
      released_.notify_all();
    }
    return true;
  }

 private:
  // REQUIRES mu_ held and the lock taken.
  DWORD TakeOver(DWORD self) {
    struct stat st;
    const bool abandoned = ::fstat(fd_, &st) == 0 && st.st_size > 0;
    const std::string mark = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, mark.data(), mark.size(), 0) < 0) SetLastErrorFromErrno();
    owner_ = self;
    depth_ = 1;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  const int fd_;
  std::mutex mu_;  // the threads of this process
  std::condition_variable released_;
  DWORD owner_ = 0;  // thread number, 0 when no thread of ours holds it
  int depth_ = 0;
};

}  // namespace

std::shared_ptr<WaitableMutex> OpenNamedMutex(const std::string& name) {
  if (name.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string folder = SystemRootPath("desktop/objects");
  SetLastError(ERROR_SUCCESS);
  if (!sim::MakeDesktopSubfolder("objects")) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::string path = JoinPath(folder, FileNameOf(name));
  const int fd = sim::OpenDesktopFile(path, O_RDWR);
  if (fd < 0) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  return std::make_shared<NamedMutex>(fd);
}

}  // namespace platform::win
