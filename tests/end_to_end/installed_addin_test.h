// The Tallyvane add-in as a user has it: registered in a temporary system
// root, its resources in an installation folder that the registry names,
// and a stopped clock at 18:00 on Monday 11 March 2024 (UTC). Sessions are
// played by outlook-host, a process of its own, as Outlook would run them.
//
// The installation folder holds no tracker, so a restart of tlwatch through
// the shell is recorded and reported by the host but starts nothing.
//
// REQUIRES: the test defines TALLYVANE_ADDIN_PATH and OUTLOOK_HOST_PATH and
// links the whole platform (tv_link_whole_platform).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/office/add_in_loader.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"

namespace tallyvane::testing {

class InstalledAddInTest : public ::testing::Test {
 protected:
  static constexpr int64_t kMonday18h = 1710180000;  // 2024-03-11 18:00 UTC
  static constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

  InstalledAddInTest() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tv-addin-e2e-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
    ::setenv("TMP", (root_ + "/tmp").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    fs::create_directories(root_ + "/tmp");
    // The installation's top folder holds the resources (form, views, templates).
    install_ = root_ + "/install";
    fs::create_directories(install_);
    for (const auto& entry : fs::directory_iterator(fs::path(TV_SOURCE_DIR) / "resources")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(install_) / entry.path().filename());
    }
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(install_.c_str()),
                   static_cast<DWORD>(install_.size() + 1));
    RegCloseKey(key);
    std::string why;
    EXPECT_EQ(platform::office::RegisterLibrary(TALLYVANE_ADDIN_PATH, &why), ERROR_SUCCESS) << why;
    SetDay(0);
  }
  ~InstalledAddInTest() override {
    ::unsetenv("TALLYVANE_SYSROOT");
    ::unsetenv("TMP");
    ::unsetenv("TALLYVANE_CLOCK");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void SetDay(int days_later) {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday18h + days_later * 86400)).c_str(), 1);
  }

  // A file of the product's data folder.
  static std::string Data(const std::string& name) {
    return platform::win::JoinPath(platform::win::DataFolder(), name);
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // A text value of the product's key in HKEY_CURRENT_USER; "(missing)"
  // when there is none.
  static std::string UserValue(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(missing)";
    DWORD size = 0;
    std::string value = "(missing)";
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      value.assign(size, '\0');
      RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
      value.resize(value.find('\0') == std::string::npos ? size : value.find('\0'));
    }
    RegCloseKey(key);
    return value;
  }

  // Plays `script` in outlook-host; the output (standard output and error).
  // The exit code goes to *code when asked for, else it must be 0.
  std::string Play(const std::string& script, int* code = nullptr) {
    const std::string path = root_ + "/session.txt";
    std::ofstream(path) << script;
    const std::string command = "timeout 120 " + std::string(OUTLOOK_HOST_PATH) + " --script " + path + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != nullptr) *code = exit_code;
    else EXPECT_EQ(exit_code, 0) << output;
    return output;
  }

  std::string root_;
  std::string install_;  // the installation folder
};

}  // namespace tallyvane::testing
