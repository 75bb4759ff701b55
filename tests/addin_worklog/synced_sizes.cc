// Preloaded into a program under test (LD_PRELOAD): notes each sync of a
// file, one line "size path" in the file TV_SYNCED_SIZES names. What a
// power loss leaves of a file that only grows is at most the size of its
// last sync.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Note(int fd) {
  const char* log = std::getenv("TV_SYNCED_SIZES");
  if (log == nullptr) return;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  struct stat st {};
  if (length <= 0 || ::fstat(fd, &st) != 0) return;
  path[length] = '\0';
  if (FILE* out = std::fopen(log, "a")) {
    std::fprintf(out, "%lld %s\n", static_cast<long long>(st.st_size), path);
    std::fclose(out);
  }
}

using SyncCall = int (*)(int);

int Forward(const char* name, int fd) {
  Note(fd);
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name))(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return Forward("fsync", fd); }
extern "C" int fdatasync(int fd) { return Forward("fdatasync", fd); }
