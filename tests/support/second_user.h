// Another user of the same machine, made for one test and removed with it,
// whatever the test's outcome: what that user owns is what the system must
// not trust. Needs root (CI runs as root); without it the test is skipped.
#pragma once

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
  SecondUser() {
    if (::geteuid() != 0) return;
    name_ = "tvother" + std::to_string(std::random_device()() % 1000000);
    // Other tests may be adding or removing users at the same moment; the
    // password files are locked meanwhile (exit code 10), and free again
    // when they are done.
    for (int tries = 0; tries < 200; ++tries) {
      const int status = Run("useradd --system --no-create-home --shell /usr/sbin/nologin " + name_);
      if (status != 10) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (const passwd* entry = ::getpwnam(name_.c_str())) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
    }
  }
  ~SecondUser() {
    if (uid_ == 0) return;
    for (int tries = 0; tries < 200 && Run("userdel " + name_) == 10; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  SecondUser(const SecondUser&) = delete;
  SecondUser& operator=(const SecondUser&) = delete;

  // False when the test cannot have a second user (not root, no useradd).
  bool ok() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

 private:
  static int Run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// Skips the test when no second user can be had.
#define TV_NEED_SECOND_USER(user)                                                  \
  if (!(user).ok()) GTEST_SKIP() << "needs root and useradd for a second user"

}  // namespace testing_support
