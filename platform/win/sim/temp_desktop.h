// A fresh, empty desktop in a temporary system root, for tests: the
// constructor points TALLYVANE_SYSROOT at a new folder (which programs the
// test starts inherit) and empties this process's desktop objects; the
// destructor restores the variable and removes the folder.
// Not thread-safe: make it before starting threads that use the desktop.
#pragma once

#include <optional>
#include <string>

namespace platform::win::sim {

class TempDesktop {
 public:
  TempDesktop();
  ~TempDesktop();
  TempDesktop(const TempDesktop&) = delete;
  TempDesktop& operator=(const TempDesktop&) = delete;

  // The system root.
  const std::string& root() const { return root_; }
  // A path in the root for a shared clock: TALLYVANE_CLOCK=file:<ClockFile()>.
  std::string ClockFile() const;

 private:
  std::string root_;
  std::optional<std::string> previous_;
};

}  // namespace platform::win::sim
