// Another user of the same machine, made for one test and removed with it,
// whatever the test's outcome, also when the test is killed: what that user
// owns is what the system must not trust. Needs root (CI runs as root);
// without it the test is skipped.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace testing_support {

class SecondUser {
 public:
  // With `primary_group`, the user has that existing group as primary
  // group; else a group of its own.
  explicit SecondUser(const std::string& primary_group = "") {
    if (::geteuid() != 0) return;
    name_ = "tvother" + std::to_string(std::random_device()() % 1000000);
    if (!StartRemover()) return;
    const std::string group = primary_group.empty() ? "" : " -g " + primary_group;
    // Other tests may be adding or removing users at the same moment; the
    // password files are locked meanwhile (exit code 10), and free again
    // when they are done.
    for (int tries = 0; tries < 200; ++tries) {
      const int status = Run("useradd --system --no-create-home --shell /usr/sbin/nologin" + group + " " + name_);
      if (status != 10) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (const passwd* entry = ::getpwnam(name_.c_str())) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  // The remover takes the user away once the test lets go of it, and is
  // waited for, so the next test meets a machine without it.
  ~SecondUser() {
    if (remover_ <= 0) return;
    ::close(hold_);
    while (::waitpid(remover_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  SecondUser(const SecondUser&) = delete;
  SecondUser& operator=(const SecondUser&) = delete;

  // False when the test cannot have a second user (not root, no useradd).
  bool ok() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  const std::string& name() const { return name_; }

 private:
  static int Run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts, before the user exists, a shell in a session of its own that
  // removes the user once the end of a pipe this process holds closes: at
  // the destructor, or when the process ends however it ends (a crash, a
  // kill of the test or of its process group). Only this process holds
  // that end; the programs a test starts do not inherit it.
  bool StartRemover() {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    const std::string script =
        "read -r _; for try in $(seq 200); do userdel " + name_ +
        " >/dev/null 2>&1; [ $? -eq 10 ] || exit 0; sleep 0.05; done";
    remover_ = ::fork();
    if (remover_ == 0) {  // only calls that are safe after fork in a threaded process
      ::setsid();
      ::dup2(pipe_ends[0], STDIN_FILENO);
      ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_ends[0]);
    hold_ = pipe_ends[1];
    if (remover_ < 0) ::close(hold_);
    return remover_ > 0;
  }

  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t remover_ = -1;
  int hold_ = -1;
};

// Skips the test when no second user can be had.
#define TV_NEED_SECOND_USER(user)                                                  \
  if (!(user).ok()) GTEST_SKIP() << "needs root and useradd for a second user"

}  // namespace testing_support
