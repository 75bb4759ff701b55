/*
 * Runs the tracker binary as a child process whose clock is read from a file, then waits for it or
 * kills it together with everything it started. startTlwatch passes on the test's environment with
 * exactly one clock setting, naming clockFile. It puts the child in a new process group and can
 * send its standard error to a file. waitForExit and endGroup take the pid it returns.
 */
#include "tlwatch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/win/clock.h"

extern char** environ;

namespace tracker_test {

// TV_BINARY_DIR is given at build time.
std::string tlwatchPath() { return std::string(TV_BINARY_DIR) + "/tracker/tlwatch"; }

// Returns the child's pid, or -1 when posix_spawn fails.
pid_t startTlwatch(const std::string& clockFile, const std::vector<std::string>& args, const std::string& program,
                   const std::string& errorFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // Leaves out any inherited clock setting, so the one added next is the only one the child
    // sees.
    if (std::string(*e).rfind("TALLYVANE_CLOCK=", 0) != 0) env.push_back(*e);
  }
  env.push_back("TALLYVANE_CLOCK=file:" + clockFile);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  // The pointers point into the strings of argv and env, which stay alive until posix_spawn has
  // returned.
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<char*> envPointers;
  for (std::string& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);
  // A group of its own, which the programs it starts (a crash's relaunch
  // helper, the new copy) stay in, so that endGroup reaches them all.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Process group 0 makes the child's group id equal to its own pid, which endGroup relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argvPointers[0], &files, &attributes, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

// Polls every 2 ms. Returns the exit code, or 128 plus the signal number if the child was killed.
// When timeoutMs passes, the child is killed, reaped and -1 is returned. With tickMs above zero,
// the platform clock advances one second at once and then every tickMs.
int waitForExit(pid_t pid, int timeoutMs, int tickMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto nextTick = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    if (tickMs > 0 && now >= nextTick) {
      platform::win::clock::Advance(1000000);
      nextTick = now + std::chrono::milliseconds(tickMs);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  // Reaping the killed child leaves no zombie behind.
  waitpid(pid, nullptr, 0);
  return -1;
}

void endGroup(pid_t pid) {
  // A negative pid signals the whole group. A pid of 0 or less is skipped, since kill with 0 would
  // signal the test's own group.
  if (pid > 0) kill(-pid, SIGKILL);
}

}  // namespace tracker_test
