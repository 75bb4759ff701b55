// A tracker under test in this process: a fresh simulated desktop in a
// temporary system root, the data folder under it as working directory, the
// product key in the registry, local time in UTC and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace tracker_test {

// Seconds since the epoch of a UTC date and time.
int64_t utc(int year, int month, int day, int hour, int minute, int second);

class TrackerTest : public ::testing::Test {
 protected:
  // `rootLength`: the least length of the system root's path.
  explicit TrackerTest(size_t rootLength = 0);
  ~TrackerTest() override;

  // Sets a per-user value of the product key.
  void setUserValue(const std::string& name, const std::string& value);
  // Sets an installation value (HKEY_LOCAL_MACHINE) under `key`.
  void setMachineValue(const std::string& key, const std::string& name, const std::string& value);

  // A top-level window of a simulated program, in the foreground when asked.
  HWND addProgramWindow(DWORD pid, const std::string& path, const std::string& className,
                        const std::string& title);
  HWND addChild(HWND parent, const std::string& className, const std::string& title);

  // The lines of a file in the data folder; none when it does not exist.
  static std::vector<std::string> linesOf(const std::string& name);

  platform::win::sim::TempDesktop desktop_;
  std::string dataFolder_;

 private:
  std::string previousDirectory_;
};

}  // namespace tracker_test
