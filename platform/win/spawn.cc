#include "platform/win/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::win {
namespace {

// Starts the program; the child gets a clean signal state, since the caller
// may run inside a handler (signals blocked) or ignore SIGPIPE and the like.
int Spawn(const char* const argv[], bool search_path, pid_t* pid) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const* args = const_cast<char* const*>(argv);
  int err = search_path ? ::posix_spawnp(pid, argv[0], nullptr, &attr, args, environ)
                        : ::posix_spawn(pid, argv[0], nullptr, &attr, args, environ);
  posix_spawnattr_destroy(&attr);
  return err;
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv, DWORD* process_id) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  pid_t pid = 0;
  const bool search_path = argv[0].find('/') == std::string::npos;
  if (int err = Spawn(args.data(), search_path, &pid); err != 0) {
    SetLastErrorFromErrno(err);
    return false;
  }
  if (process_id != nullptr) *process_id = static_cast<DWORD>(pid);
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool SpawnDetachedFromSignalHandler(const char* const argv[]) {
  pid_t pid;
  return argv != nullptr && argv[0] != nullptr && Spawn(argv, false, &pid) == 0;
}

}  // namespace platform::win
