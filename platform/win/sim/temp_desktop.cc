/*
 * Makes a throwaway system root for tests: the constructor creates a folder under TMPDIR (or
 * /tmp), nests folders until the path is long enough, points TALLYVANE_SYSROOT at it and resets
 * the desktop, and the destructor undoes each step and deletes the whole folder.
 */
#include "platform/win/sim/temp_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/win/channel_folder.h"
#include "platform/win/sim/sim.h"
#include "platform/win/system_root.h"

namespace platform::win::sim {

TempDesktop::TempDesktop(size_t root_length) {
  if (const char* old = std::getenv("TALLYVANE_SYSROOT")) previous_ = old;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tvdesk.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  base_ = root_ = pattern;
  while (root_.size() < root_length) root_ += "/" + std::string(std::min<size_t>(root_length - root_.size(), 100), 'd');
  std::error_code failed;
  std::filesystem::create_directories(root_, failed);
  if (failed) std::abort();
  ::setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
  Reset();
}

TempDesktop::~TempDesktop() {
  Reset();
  RemoveChannelFolder();  // the sockets of this root's programs
  if (previous_) {
    ::setenv("TALLYVANE_SYSROOT", previous_->c_str(), 1);
  } else {
    ::unsetenv("TALLYVANE_SYSROOT");
  }
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
}

std::string TempDesktop::ClockFile() const { return JoinPath(root_, "clock"); }

}  // namespace platform::win::sim
