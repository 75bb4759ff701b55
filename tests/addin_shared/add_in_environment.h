// A fixture for the add-in's services: its own temporary folder (so its own
// data folder) and its own system root (so its own registry), a manual
// clock and US English regional settings; all removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/locale/locale.h"
#include "platform/win/clock.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"

class AddInEnvironment : public ::testing::Test {
 protected:
  AddInEnvironment() : locale_(platform::locale::UsEnglish()) {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("tv-addin-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(root_ / "tmp");
    ::setenv("TMP", (root_ / "tmp").c_str(), 1);
    ::setenv("TALLYVANE_SYSROOT", (root_ / "sysroot").c_str(), 1);
    SetNow(2009, 1, 5, 14, 30, 0);
  }
  ~AddInEnvironment() override {
    platform::win::clock::UseReal();
    ::unsetenv("TMP");
    ::unsetenv("TALLYVANE_SYSROOT");
    std::filesystem::remove_all(root_);
  }

  // Moves the manual clock to that local time.
  static void SetNow(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    platform::win::clock::UseManual(static_cast<int64_t>(std::mktime(&local)) * 1000000);
  }

  std::string Temp() const { return (root_ / "tmp").string(); }

  std::string DataFile(const std::string& name) const {
    return platform::win::JoinPath(platform::win::DataFolder(), name);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A REG_DWORD value, which the add-in itself never writes.
  static void PutDword(HKEY hive, const std::string& key, const std::string& name, DWORD value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(hive, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    RegCloseKey(opened);
  }

  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

 private:
  std::filesystem::path root_;
  platform::locale::ScopedLocale locale_;
};
