#include "platform/win/sim/change_counter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace platform::win::sim {

bool ChangeCounter::Map(const std::string& path, bool create) {
  Unmap();
  // Without blocking: a FIFO at the path is refused, not waited on.
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return false;
  struct stat st;
  // Growing to the counter's size is the same for every process that does
  // it; the new bytes read as zero. Only a regular file of the user's is
  // mapped.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_size < static_cast<off_t>(sizeof(uint64_t)) && ::ftruncate(fd, sizeof(uint64_t)) != 0)) {
    ::close(fd);
    return false;
  }
  void* p = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  value_ = static_cast<uint64_t*>(p);
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  return true;
}

void ChangeCounter::Unmap() {
  if (value_ != nullptr) ::munmap(value_, sizeof(uint64_t));
  if (fd_ >= 0) ::close(fd_);
  value_ = nullptr;
  fd_ = -1;
}

uint64_t ChangeCounter::Read() const {
  return std::atomic_ref<uint64_t>(*value_).load(std::memory_order_acquire);
}

void ChangeCounter::Bump() { std::atomic_ref<uint64_t>(*value_).fetch_add(1, std::memory_order_release); }

bool ChangeCounter::StillNames(const std::string& path) const {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

}  // namespace platform::win::sim
