#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/system_root.h"
#include "platform/win/win32_system.h"

namespace {

std::string TempName(const char* path, const std::string& prefix, UINT number) {
  char tail[16];
  std::snprintf(tail, sizeof tail, "%X.tmp", number);
  return platform::win::JoinPath(path, prefix + tail);
}

// Where the search for a free number starts: differs between processes and
// calls, so that concurrent callers rarely collide.
UINT FirstCandidate() {
  static std::atomic<uint32_t> calls{0};
  const auto ticks = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (ticks ^ (static_cast<uint32_t>(::getpid()) * 2654435761u) ^ (calls++ * 40503u)) & 0xFFFF;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name) {
  if (path == nullptr || temp_file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string pre = prefix == nullptr ? "" : std::string(prefix).substr(0, 3);
  auto give = [&](const std::string& name, UINT number) -> UINT {
    std::memcpy(temp_file_name, name.c_str(), name.size() + 1);
    return number;
  };
  if (TempName(path, pre, 0xFFFF).size() >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (unique != 0) return give(TempName(path, pre, unique & 0xFFFF), unique);

  const UINT first = FirstCandidate();
  for (UINT i = 0; i <= 0xFFFF; ++i) {
    const UINT number = (first + i) & 0xFFFF;
    if (number == 0) continue;  // 0 means "pick one" and is never a name
    const std::string name = TempName(path, pre, number);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return give(name, number);
    }
    if (errno != EEXIST) break;
  }
  platform::win::SetLastErrorFromErrno();
  return 0;
}
