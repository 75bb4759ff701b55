// A fresh system root (and temporary folder) per test, removed afterwards,
// with the clock stopped at a fixed moment so that nothing depends on when
// the test runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/clock.h"

namespace platform::host::testing {

class TempSystemRoot {
 public:
  TempSystemRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "host_test_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    ::setenv("TALLYVANE_SYSROOT", path_.c_str(), 1);
    ::setenv("TMP", (path_ + "/tmp").c_str(), 1);
    std::filesystem::create_directories(path_ + "/tmp");
    platform::win::clock::UseManual(int64_t{1231146000} * 1000000);  // 2009-01-05 09:00 UTC
  }
  ~TempSystemRoot() {
    ::unsetenv("TALLYVANE_SYSROOT");
    ::unsetenv("TMP");
    platform::win::clock::UseReal();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempSystemRoot(const TempSystemRoot&) = delete;
  TempSystemRoot& operator=(const TempSystemRoot&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform::host::testing
