#include "platform/win/sim/temp_desktop.h"

#include <cstdlib>
#include <filesystem>

#include "platform/win/sim/sim.h"
#include "platform/win/system_root.h"

namespace platform::win::sim {

TempDesktop::TempDesktop() {
  if (const char* old = std::getenv("TALLYVANE_SYSROOT")) previous_ = old;
  const char* tmp = std::getenv("TMPDIR");
  // Short paths: the desktop's sockets live here, and socket paths are short.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tvdesk.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  root_ = pattern;
  ::setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
  Reset();
}

TempDesktop::~TempDesktop() {
  Reset();
  if (previous_) {
    ::setenv("TALLYVANE_SYSROOT", previous_->c_str(), 1);
  } else {
    ::unsetenv("TALLYVANE_SYSROOT");
  }
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDesktop::ClockFile() const { return JoinPath(root_, "clock"); }

}  // namespace platform::win::sim
