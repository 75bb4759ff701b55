#include "platform/win/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>

#include "platform/win/descriptor_io.h"
#include "platform/win/registry_faults.h"
#include "platform/win/readable_file.h"
#include "platform/win/registry_file.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"
#include "platform/win/write_faults.h"

namespace platform::win::registry {
namespace {

// What tells one version of a hive file from another. Every write renames a
// new file into place, so the inode alone changes with each version; size and
// time guard against an editor that rewrites the file in place.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;

  static FileIdentity Of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  bool operator==(const FileIdentity&) const = default;
};

struct HiveCache {
  std::mutex mu;
  bool valid = false;
  std::string path;
  FileIdentity identity;
  DWORD status = ERROR_SUCCESS;
  std::shared_ptr<const Hive> hive;
  FileIdentity reported_damage;  // a damaged version is reported once
};

HiveCache& CacheOf(Root root) {
  static HiveCache caches[2];
  return caches[root == Root::kCurrentUser ? 0 : 1];
}

std::mutex sink_mu;
DiagnosticSink sink;

void Report(const std::string& line) {
  std::lock_guard<std::mutex> g(sink_mu);
  if (sink) {
    sink(line);
  } else {
    std::cerr << line << std::endl;
  }
}

// Reports a line once a process: a hive path or lock that stays refused
// comes back at every read or write.
void ReportOnceAProcess(const std::string& line) {
  static std::mutex mu;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> g(mu);
    if (!told.insert(line).second) return;
  }
  Report(line);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

DWORD ReadFailure() { return errno != 0 ? ErrorFromErrno(errno) : static_cast<DWORD>(ERROR_CANTREAD); }

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// Reports a refused or damaged version of the hive once.
// REQUIRES: cache.mu held.
void ReportOnce(HiveCache& cache, const std::string& text) {
  if (cache.reported_damage == cache.identity) return;
  cache.reported_damage = cache.identity;
  Report(text);
}

// Loads the hive file into the cache unless the cached version is current.
// REQUIRES: cache.mu held.
void Refresh(Root root, HiveCache& cache) {
  const std::string path = HivePath(root);
  struct stat st;
  FileIdentity identity;
  // The path itself: a link there is refused, not followed.
  if (::lstat(path.c_str(), &st) == 0) {
    identity = FileIdentity::Of(st);
  } else if (errno != ENOENT) {
    cache.valid = false;
    cache.status = ReadFailure();
    ReportOnceAProcess("registry: the hive " + path + " cannot be read: " + std::strerror(errno));
    return;
  }
  if (cache.valid && cache.path == path && cache.identity == identity) return;

  cache.valid = false;
  cache.path = path;
  cache.hive = nullptr;
  if (!identity.exists) {
    cache.identity = identity;
    cache.status = ERROR_SUCCESS;
    cache.hive = std::make_shared<const Hive>();
    cache.valid = true;
    return;
  }
  // Only the user's own regular file, opened without blocking: a FIFO, a
  // device or a link at the hive's place, or a hive another user could have
  // written, must neither hang nor steer the programs.
  std::string why;
  Descriptor fd(OpenForReading(path, {.refuse_link = true, .own_only = true}, &why));
  if (fd.get() < 0) {
    cache.status = errno == EACCES ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : ReadFailure();
    if (errno == EACCES) {
      cache.identity = identity;
      cache.valid = true;
      ReportOnce(cache, "registry: " + why + "; the hive is refused (reads and writes fail until it is replaced)");
    }
    return;
  }
  std::string text;
  if (::fstat(fd.get(), &st) != 0 || !ReadFully(fd.get(), &text)) {
    cache.status = ReadFailure();
    return;
  }
  // The identity of what was read: the file may have been replaced since
  // the lstat above.
  cache.identity = FileIdentity::Of(st);
  cache.valid = true;
  auto hive = std::make_shared<Hive>();
  ParseError error;
  if (ParseRegFile(text, RootName(root), hive.get(), &error)) {
    cache.status = ERROR_SUCCESS;
    cache.hive = std::move(hive);
    return;
  }
  cache.status = ERROR_BADDB;
  const std::string where = error.line > 0 ? path + " line " + std::to_string(error.line) : path;
  ReportOnce(cache, "registry: " + where + ": " + error.reason +
                        "; the hive is damaged and is left as it is (reads and writes fail until it is repaired)");
}

// Writes `text` to a new file beside `path`, syncs it and renames it over
// `path`. Returns the new file's identity, or false with errno set.
bool StoreFile(const std::string& path, const std::string& text, FileIdentity* identity) {
  WritableFile file;
  std::string why;
  if (!file.CreateTemporary(FolderOf(path), ".hive-", NewFileMode::kOwnerOnly, &why)) return false;
  const std::string fresh = file.Path();
  const WriteFault fault = CurrentWriteFault();
  bool ok = fault != WriteFault::kWritingNewFile && file.WriteAll(text) && file.Sync();
  if (fault == WriteFault::kWritingNewFile) errno = ENOSPC;
  struct stat st;
  ok = ok && ::fstat(file.Descriptor(), &st) == 0 && file.Close();
  if (ok && fault == WriteFault::kBeforeRename) {
    errno = EIO;
    ok = false;
  }
  ok = ok && ReplaceFile(fresh, path, &why);
  if (!ok) {
    int err = errno;
    ::unlink(fresh.c_str());
    errno = err;
    return false;
  }
  // The rename itself must reach the disk, or a crash could bring the old
  // version back.
  Descriptor dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  *identity = FileIdentity::Of(st);
  return true;
}

// Holds the hive's write lock for its lifetime. The lock file is opened as
// every data file is: never through a link, only the user's regular file.
class HiveLock {
 public:
  explicit HiveLock(const std::string& hive_path) {
    if (!file_.Open(hive_path + ".lock", WriteStart::kAppend, NewFileMode::kOwnerOnly, &why_)) return;
    while (::flock(file_.Descriptor(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        why_ = file_.Path() + ": " + std::strerror(errno);
        file_.Close();
        return;
      }
    }
  }
  bool held() const { return file_.IsOpen(); }  // closing the file unlocks
  const std::string& why() const { return why_; }

 private:
  WritableFile file_;
  std::string why_;
};

}  // namespace

const char* RootName(Root root) {
  return root == Root::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string HivePath(Root root) {
  return SystemRootPath(root == Root::kCurrentUser ? "registry/HKCU.reg" : "registry/HKLM.reg");
}

std::shared_ptr<const Hive> ReadHive(Root root, DWORD* status) {
  HiveCache& cache = CacheOf(root);
  std::lock_guard<std::mutex> g(cache.mu);
  Refresh(root, cache);
  *status = cache.status;
  return cache.status == ERROR_SUCCESS ? cache.hive : nullptr;
}

DWORD UpdateHive(Root root, const HiveChange& change) {
  // The hive's file and lock are written as the registry's, not as a file
  // of the caller's.
  WriteKindScope hive_steps("Hive");
  const std::string path = HivePath(root);
  auto fail = [&](const char* what) {
    Report("registry: " + path + ": " + what + ": " + std::strerror(errno));
    return static_cast<DWORD>(ERROR_CANTWRITE);
  };
  std::string why;
  if (!MakePrivateFolder(FolderOf(path), "the registry folder", &why)) {
    ReportOnceAProcess("registry: the registry folder cannot be used: " + why);
    return static_cast<DWORD>(ERROR_CANTWRITE);
  }
  HiveLock lock(path);
  if (!lock.held()) {
    ReportOnceAProcess("registry: " + path + ": cannot lock the hive: " + lock.why());
    return static_cast<DWORD>(ERROR_CANTWRITE);
  }

  DWORD status;
  std::shared_ptr<const Hive> current = ReadHive(root, &status);
  if (current == nullptr) return status;
  Hive next = *current;
  bool changed = false;
  DWORD result = change(next, &changed);
  if (result != ERROR_SUCCESS || !changed) return result;

  FileIdentity identity;
  if (!StoreFile(path, FormatRegFile(next, RootName(root)), &identity)) return fail("cannot store the hive");
  HiveCache& cache = CacheOf(root);
  std::lock_guard<std::mutex> g(cache.mu);
  cache.valid = true;
  cache.path = path;
  cache.identity = identity;
  cache.status = ERROR_SUCCESS;
  cache.hive = std::make_shared<const Hive>(std::move(next));
  return ERROR_SUCCESS;
}

void SetDiagnosticSink(DiagnosticSink s) {
  std::lock_guard<std::mutex> g(sink_mu);
  sink = std::move(s);
}

}  // namespace platform::win::registry
