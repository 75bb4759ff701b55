#include "platform/win/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::win {
namespace {

// Starts the program; the child gets a clean signal state, since the caller
// may run inside a handler (signals blocked) or ignore SIGPIPE and the like.
// With `actions`, the child's files are set up by them.
int Spawn(const char* const argv[], bool search_path, pid_t* pid,
          const posix_spawn_file_actions_t* actions = nullptr) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const* args = const_cast<char* const*>(argv);
  int err = search_path ? ::posix_spawnp(pid, argv[0], actions, &attr, args, environ)
                        : ::posix_spawn(pid, argv[0], actions, &attr, args, environ);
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
  // A started program inherits none of the caller's files, as a program the
  // shell starts on Windows holds none of its starter's handles: an inherited
  // pipe end would keep a reader of the caller's output waiting for as long
  // as the program runs.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  const bool search_path = argv[0].find('/') == std::string::npos;
  const int err = Spawn(args.data(), search_path, &pid, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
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
