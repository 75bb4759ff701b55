// A fresh system root (TALLYVANE_SYSROOT) in a temporary folder for the
// lifetime of a test, removed afterwards; the administrator switch is reset.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace platform::win::testing {

class TempSystemRoot {
 public:
  TempSystemRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-sysroot-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    ::setenv("TALLYVANE_SYSROOT", path_.c_str(), 1);
    ::unsetenv("TALLYVANE_ADMIN");
  }
  ~TempSystemRoot() {
    ::unsetenv("TALLYVANE_SYSROOT");
    ::unsetenv("TALLYVANE_ADMIN");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempSystemRoot(const TempSystemRoot&) = delete;
  TempSystemRoot& operator=(const TempSystemRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::win::testing
