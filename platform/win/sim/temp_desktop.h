// A fresh, empty desktop in a temporary system root, for tests: the
// constructor points TALLYVANE_SYSROOT at a new folder (which programs the
// test starts inherit) and empties this process's desktop objects; the
// destructor restores the variable and removes the folder.
// Not thread-safe: make it before starting threads that use the desktop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::win::sim {

class TempDesktop {
 public:
  // `root_length`: the least length of the root's path, reached with nested
  // folders, for a deep root such as a user's home folder can give.
  explicit TempDesktop(size_t root_length = 0);
  ~TempDesktop();
  TempDesktop(const TempDesktop&) = delete;
  TempDesktop& operator=(const TempDesktop&) = delete;

  // The system root.
  const std::string& root() const { return root_; }
  // A path in the root for a shared clock: TALLYVANE_CLOCK=file:<ClockFile()>.
  std::string ClockFile() const;

 private:
  std::string base_;  // the temporary folder, removed with all below it
  std::string root_;
  std::optional<std::string> previous_;
};

}  // namespace platform::win::sim
