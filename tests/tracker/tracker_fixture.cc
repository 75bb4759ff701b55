/*
 * Test fixture for tracker tests that builds a simulated Windows environment. The constructor pins
 * the timezone to UTC, points TMP at a folder under desktop_'s root, switches the working
 * directory to the data folder, ensures the product registry key exists and starts a manual clock;
 * the destructor restores the working directory. Helpers write registry values, register simulated
 * processes and windows, and read files as lines.
 */
#include "tracker_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/winutils.h"
#include "platform/win/clock.h"
#include "platform/win/system_root.h"

namespace tracker_test {

// Uses timegm, so the fields are read as UTC regardless of local timezone; month is 1-based and
// converted to tm's 0-based form.
int64_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<int64_t>(timegm(&fields));
}

TrackerTest::TrackerTest(size_t rootLength) : desktop_(rootLength) {
  // Forcing TZ to UTC and calling tzset keeps local-time conversions consistent with values from
  // utc().
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string temp = platform::win::JoinPath(desktop_.root(), "tmp");
  std::filesystem::create_directories(temp);
  setenv("TMP", temp.c_str(), 1);
  std::string why;
  dataFolder_ = platform::win::DataFolder(&why);
  // Captured before changing directory so the destructor can restore it.
  previousDirectory_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dataFolder_);
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
  // Seconds are scaled by 1000000, so the manual clock is given microseconds.
  platform::win::clock::UseManual(utc(2010, 6, 22, 9, 0, 0) * 1000000);
}

TrackerTest::~TrackerTest() { std::filesystem::current_path(previousDirectory_); }

void TrackerTest::setUserValue(const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  // Only opens the key, relying on the constructor having created it; ASSERT_EQ returns from this
  // function on failure.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProductKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
  // The size includes the terminating NUL of the REG_SZ string.
  RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

void TrackerTest::setMachineValue(const std::string& keyName, const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  // Unlike setUserValue, this creates the key when it is missing.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

HWND TrackerTest::addProgramWindow(DWORD pid, const std::string& path, const std::string& className,
                                   const std::string& title) {
  platform::win::sim::Process process;
  process.pid = pid;
  process.path = path;
  // Takes the text after the last slash or backslash; with none, npos + 1 wraps to 0 and the whole
  // path is kept, e.g. "C:\\app\\x.exe" gives "x.exe".
  process.base_name = path.substr(path.find_last_of("\\/") + 1);
  platform::win::sim::AddProcess(process);
  platform::win::sim::Window window;
  window.class_name = className;
  window.title = title;
  window.pid = pid;
  window.tid = pid;
  window.rect = RECT{0, 0, 800, 600};
  return platform::win::sim::AddWindow(window);
}

HWND TrackerTest::addChild(HWND parent, const std::string& className, const std::string& title) {
  platform::win::sim::Window window;
  window.class_name = className;
  window.title = title;
  window.parent = platform::win::NumberFromHandle(parent);
  return platform::win::sim::AddWindow(window);
}

std::vector<std::string> TrackerTest::linesOf(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(name);
  // A missing file yields an empty vector, since the failed stream ends the loop at once.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tracker_test
