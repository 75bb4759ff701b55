#include "platform/win/sim/shared_desktop.h"

#include "platform/win/descriptor_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/win/sim/change_counter.h"
#include "platform/win/system_root.h"
#include "platform/win/tell_once.h"

namespace platform::win::sim {
namespace {

constexpr char kStateFile[] = "state";

constexpr char kCounterFile[] = "generation";
// How many reads pass between checks that the counter file is still ours.
constexpr unsigned kRecheckEvery = 1024;

struct Cache {
  std::mutex mu;
  std::string path;  // of the state file the cache belongs to
  ChangeCounter counter;
  bool loaded = false;
  uint64_t seen = 0;  // the counter's value when `state` was loaded
  unsigned reads = 0;
  std::shared_ptr<const DesktopState> state = std::make_shared<DesktopState>();
};

// Never destroyed: the message reader thread may use it during exit.
Cache& cache() {
  static Cache& c = *new Cache;
  return c;
}

// Whether the desktop folder may be used: made when `make` and missing;
// one that is refused (another user's, a link) is not read or written at
// all, and that is told once. Missing, when only looked for, is usable: no
// program has drawn on this desktop yet.
bool DesktopFolderUsable(bool make) {
  const std::string folder = SystemRootPath("desktop");
  std::string why;
  if (!(make ? MakePrivateFolder(folder, "the desktop folder", &why)
             : UsePrivateFolder(folder, "the desktop folder", &why) || errno == ENOENT)) {
    TellOnceAsProgram("the desktop folder cannot be used: " + why);
    return false;
  }
  // The change counter every reader maps: one that is not a regular file of
  // the user's (a FIFO, another user's) would leave every change unseen.
  // Looked at, not opened: the counter's own mapping checks the file it
  // opens again.
  const std::string counter = DesktopPath(kCounterFile);
  struct stat st;
  if (::lstat(counter.c_str(), &st) != 0) return true;  // no writer yet
  if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) return true;
  TellOnceAsProgram("the desktop cannot be used: its change counter " + counter + " was refused: " +
                    (S_ISREG(st.st_mode) ? "it belongs to another user" : "it is not a regular file"));
  return false;
}

// Why what is at `path`, which the open refused with `error`, is not used.
std::string WhyNotOpened(const std::string& path, int error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::strerror(error);
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return "it is not a regular file of this user's";
  return std::strerror(error);
}

// Opens one of the desktop's files with `flags`: only a regular file of the
// user's, never through a link and without waiting on a FIFO. -1 with errno
// (EACCES for a refused file, told once). Refused are also what the open
// itself turns away: a link, a file this user may not open (another user's,
// to anyone but root), a FIFO that nobody reads opened for writing.
int OpenOwnDesktopFile(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  const int error = errno;
  if (fd < 0 && error != ELOOP && error != EACCES && error != ENXIO) return -1;
  struct stat st;
  const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  if (!ours) {
    if (fd >= 0) ::close(fd);
    TellOnceAsProgram("the desktop file " + path + " is not used: " +
                      (fd < 0 ? WhyNotOpened(path, error) : "it is not a regular file of this user's"));
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Points the cache at the desktop of `path` (another system root forgets
// everything), and maps its counter when it exists or `create` says so.
// REQUIRES c.mu held.
bool Bind(Cache& c, const std::string& path, bool create) {
  if (c.path != path) {
    c.counter.Unmap();
    c.path = path;
    c.loaded = false;
    c.state = std::make_shared<DesktopState>();
  }
  const std::string counter = DesktopPath(kCounterFile);
  if (c.counter.mapped() && ++c.reads % kRecheckEvery == 0 && !c.counter.StillNames(counter)) {
    c.counter.Unmap();
    c.loaded = false;
  }
  return c.counter.mapped() || (DesktopFolderUsable(create) && c.counter.Map(counter, create));
}

// The newest state, loaded again only when the counter moved; null when the
// state file is refused (not a regular file of the user's, told once), which
// is then neither read nor written over.
// REQUIRES c.mu held.
std::shared_ptr<const DesktopState> Load(Cache& c, const std::string& path) {
  if (!Bind(c, path, false)) {
    // No writer has made this desktop yet.
    c.state = std::make_shared<DesktopState>();
    return c.state;
  }
  const uint64_t now = c.counter.Read();
  if (c.loaded && now == c.seen) return c.state;
  int fd = OpenOwnDesktopFile(path, O_RDONLY);
  std::string text;
  if (fd < 0 && errno == ENOENT) {
    c.state = std::make_shared<DesktopState>();
  } else if (fd < 0 && errno == EACCES) {
    c.state = std::make_shared<DesktopState>();
    c.loaded = false;
    return nullptr;
  } else if (fd < 0 || !ReadFully(fd, &text)) {
    if (fd >= 0) ::close(fd);
    return c.state;  // keep what we had rather than show an empty desktop
  } else {
    ::close(fd);
    c.state = std::make_shared<DesktopState>(ParseDesktop(text));
  }
  c.seen = now;
  c.loaded = true;
  return c.state;
}

// After a write under the desktop lock: tells every reader, and keeps what
// was written. REQUIRES c.mu held and the desktop lock.
void Published(Cache& c, const std::string& path, std::shared_ptr<const DesktopState> state) {
  if (!Bind(c, path, true)) return;
  c.counter.Bump();
  c.seen = c.counter.Read();
  c.loaded = true;
  c.state = std::move(state);
}

void PruneEnded(DesktopState& s) {
  std::vector<uint32_t> dead;
  for (const Window& w : s.windows) {
    if (w.parent == 0 && !IsLive(w)) dead.push_back(w.handle);
  }
  for (uint32_t h : dead) s.RemoveWindowTree(h);
  std::erase_if(s.hooks, [](const Hook& h) { return !IsProcessAlive(static_cast<pid_t>(h.pid), h.pid_start); });
}

class DesktopLock {
 public:
  DesktopLock() {
    if (!MakeDesktopFolder()) {
      errno = EACCES;
      return;
    }
    fd_ = OpenDesktopFile(DesktopPath("state.lock"), O_RDWR);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~DesktopLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// /proc/<pid>/stat: "pid (comm) S ... starttime(22) ..."; comm may hold
// blanks and parentheses, so fields are counted after the last ')'.
bool ReadStat(pid_t pid, char* state, uint64_t* start) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 3) *state = field.empty() ? '?' : field[0];
    if (i == 22) {
      *start = std::strtoull(field.c_str(), nullptr, 10);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string DesktopPath(const std::string& name) { return SystemRootPath("desktop/" + name); }

int OpenDesktopFile(const std::string& path, int flags) { return OpenOwnDesktopFile(path, flags | O_CREAT); }

bool ReadDesktopFile(const std::string& path, std::string* text) {
  const int fd = OpenOwnDesktopFile(path, O_RDONLY);
  if (fd < 0) return false;
  const bool read = ReadFully(fd, text);
  ::close(fd);
  return read;
}

bool MakeDesktopFolder() { return DesktopFolderUsable(true); }

bool DesktopFolderRefused() { return !DesktopFolderUsable(false); }

bool MakeDesktopSubfolder(const std::string& name) {
  if (!MakeDesktopFolder()) return false;
  const std::string what = "the desktop's " + name + " folder";
  std::string why;
  if (MakePrivateFolder(DesktopPath(name), what, &why)) return true;
  TellOnceAsProgram(what + " cannot be used: " + why);
  errno = EACCES;
  return false;
}

std::shared_ptr<const DesktopState> Snapshot() {
  Cache& c = cache();
  const std::string path = DesktopPath(kStateFile);
  std::lock_guard<std::mutex> g(c.mu);
  std::shared_ptr<const DesktopState> state = Load(c, path);
  return state != nullptr ? state : c.state;
}

bool Update(const std::function<bool(DesktopState&)>& change) {
  const std::string path = DesktopPath(kStateFile);
  DesktopLock lock;
  if (!lock.ok()) {
    SetLastErrorFromErrno();
    return false;
  }
  Cache& c = cache();
  std::unique_lock<std::mutex> g(c.mu);
  const std::shared_ptr<const DesktopState> now = Load(c, path);
  if (now == nullptr) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  DesktopState next = *now;
  g.unlock();
  PruneEnded(next);
  if (!change(next)) return false;
  const std::string tmp = path + ".new." + std::to_string(::getpid()) + "." + std::to_string(::gettid());
  // One left by an ended process of the same number goes first; what is
  // made is new, never a file or link found at the name.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && WriteFully(fd, SerializeDesktop(next));
  if (fd >= 0) ::close(fd);
  if (!written || ::rename(tmp.c_str(), path.c_str()) != 0) {
    SetLastErrorFromErrno();
    ::unlink(tmp.c_str());
    return false;
  }
  g.lock();
  Published(c, path, std::make_shared<DesktopState>(std::move(next)));
  return true;
}

void ClearDesktop() {
  DesktopLock lock;
  if (!lock.ok()) return;
  for (const char* name : {kStateFile, "shell.log", "posts.log"}) ::unlink(DesktopPath(name).c_str());
  Cache& c = cache();
  std::lock_guard<std::mutex> g(c.mu);
  // Map afresh: this root's folder may have been removed and made again.
  c.counter.Unmap();
  Published(c, DesktopPath(kStateFile), std::make_shared<DesktopState>());
}

uint64_t ProcessStartTime(pid_t pid) {
  char state = '?';
  uint64_t start = 0;
  return ReadStat(pid, &state, &start) ? start : 0;
}

uint64_t OwnStartTime() {
  static const uint64_t start = ProcessStartTime(::getpid());
  return start;
}

bool IsProcessAlive(pid_t pid, uint64_t start_time) {
  if (pid <= 0) return false;
  if (pid == ::getpid()) return true;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  char state = '?';
  uint64_t start = 0;
  if (!ReadStat(pid, &state, &start)) return false;
  if (state == 'Z' || state == 'X') return false;  // ended, not yet reaped
  return start_time == 0 || start == start_time;
}

bool IsLive(const Window& w) {
  return w.simulated || IsProcessAlive(static_cast<pid_t>(w.pid), w.pid_start);
}

const Window* FindLiveWindow(const DesktopState& state, HWND hwnd) {
  const Window* w = state.FindWindow(NumberFromHandle(hwnd));
  if (w == nullptr || !IsLive(*w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}

void AppendLog(const std::string& name, const std::vector<std::string>& fields) {
  if (!MakeDesktopFolder()) return;
  int fd = OpenDesktopFile(DesktopPath(name), O_WRONLY | O_APPEND);
  if (fd < 0) return;
  WriteFully(fd, JoinFields(fields) + "\n");
  ::close(fd);
}

std::vector<std::vector<std::string>> ReadLog(const std::string& name) {
  std::vector<std::vector<std::string>> out;
  if (!DesktopFolderUsable(false)) return out;
  // A log that is missing or refused (told once) reads as empty.
  std::string text;
  if (!ReadDesktopFile(DesktopPath(name), &text)) return out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(SplitFields(line));
  }
  return out;
}

}  // namespace platform::win::sim
