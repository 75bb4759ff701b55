/*
 * Wraps read, write and open in loops that retry calls interrupted by a signal (EINTR). ReadFully
 * stops only at end of file, and WriteFully resumes after each short write.
 */
#include "platform/win/descriptor_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::win {

bool ReadFully(int fd, std::string* out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
  }
}

bool WriteFully(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int OpenForWriting(const char* path) {
  int fd;
  do {
    // O_NOFOLLOW refuses a symbolic link at `path`, and without O_CREAT a missing file fails.
    fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace platform::win
