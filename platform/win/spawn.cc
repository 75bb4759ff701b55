#include "platform/win/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/win/trusted_path.h"

extern char** environ;

namespace platform::win {
namespace {

// Starts the program; the child gets a clean signal state, since the caller
// may run inside a handler (signals blocked) or ignore SIGPIPE and the like.
// With `actions`, the child's files are set up by them.
int Spawn(const char* path, const char* const argv[], bool search_path, pid_t* pid,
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
  int err = search_path ? ::posix_spawnp(pid, path, actions, &attr, args, environ)
                        : ::posix_spawn(pid, path, actions, &attr, args, environ);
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
  const int err = Spawn(args[0], args.data(), search_path, &pid, &actions);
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

HeldProgram::~HeldProgram() { LetGo(); }

void HeldProgram::LetGo() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  argv_.clear();
}

bool HeldProgram::Hold(const std::vector<std::string>& argv, std::string* why) {
  LetGo();
  const std::string& program = argv.at(0);
  // Opened before it is checked, and found the same after: the check speaks
  // for the open file.
  const int fd = ::open(program.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open " + program + ": " + std::strerror(errno);
    return false;
  }
  struct stat held {}, named {};
  if (!IsTrustedPath(program, why)) {
    ::close(fd);
    return false;
  }
  if (::fstat(fd, &held) != 0 || ::stat(program.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino || !S_ISREG(held.st_mode)) {
    ::close(fd);
    *why = program + " changed while it was checked";
    return false;
  }
  fd_ = fd;
  started_path_ = "/proc/self/fd/" + std::to_string(fd);
  arguments_ = argv;
  for (const std::string& argument : arguments_) argv_.push_back(argument.c_str());
  argv_.push_back(nullptr);
  return true;
}

bool HeldProgram::StartFromSignalHandler() const {
  pid_t pid;
  return fd_ >= 0 && Spawn(started_path_.c_str(), argv_.data(), false, &pid) == 0;
}

}  // namespace platform::win
