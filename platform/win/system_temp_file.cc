// Unique temporary file names. Async-signal-safe (no allocation, no locks):
// the crash report creates its report file this way from inside the
// exception filter.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/win/win32_system.h"

namespace {

// Writes "<path>/<prefix, at most 3 characters><number in hex>.tmp" into
// `out`; false when it does not fit in MAX_PATH characters.
bool FormatName(const char* path, const char* prefix, UINT number, char (&out)[MAX_PATH]) {
  size_t n = 0;
  bool fits = true;
  auto put = [&](char c) {
    if (n + 1 < MAX_PATH) {
      out[n++] = c;
    } else {
      fits = false;
    }
  };
  for (const char* p = path; *p != '\0'; ++p) put(*p);
  if (n > 0 && out[n - 1] != '/') put('/');
  for (int i = 0; prefix != nullptr && i < 3 && prefix[i] != '\0'; ++i) put(prefix[i]);
  char digits[4];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[number & 0xF];
    number >>= 4;
  } while (number != 0 && count < 4);
  while (count > 0) put(digits[--count]);
  for (const char* p = ".tmp"; *p != '\0'; ++p) put(*p);
  out[n] = '\0';
  return fits;
}

// Where the search for a free number starts: differs between processes and
// calls, so that concurrent callers rarely collide.
UINT FirstCandidate() {
  static std::atomic<uint32_t> calls{0};
  struct timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ticks = static_cast<uint32_t>(now.tv_nsec) ^ static_cast<uint32_t>(now.tv_sec);
  return (ticks ^ (static_cast<uint32_t>(::getpid()) * 2654435761u) ^ (calls++ * 40503u)) & 0xFFFF;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name) {
  if (path == nullptr || temp_file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char name[MAX_PATH];
  if (!FormatName(path, prefix, 0xFFFF, name)) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (unique != 0) {
    FormatName(path, prefix, unique & 0xFFFF, name);
    std::memcpy(temp_file_name, name, std::strlen(name) + 1);
    return unique;
  }
  const UINT first = FirstCandidate();
  for (UINT i = 0; i <= 0xFFFF; ++i) {
    const UINT number = (first + i) & 0xFFFF;
    if (number == 0) continue;  // 0 means "pick one" and is never a name
    FormatName(path, prefix, number, name);
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(temp_file_name, name, std::strlen(name) + 1);
      return number;
    }
    if (errno != EEXIST) break;
  }
  platform::win::SetLastErrorFromErrno();
  return 0;
}
