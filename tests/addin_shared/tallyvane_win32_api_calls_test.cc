/*
 * Tests the registry and shell wrappers against the simulated Win32 layer. Put stores raw values
 * of any type, so the read cases can show which types come back. Other cases cover trimmed writes,
 * deletes, a key made by a read, the rights of a user who is not an administrator, and what the
 * shell calls pass.
 */
#include "addin-shared/tallyvane_win32_api_calls.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/sim/sim.h"
#include "platform/win/win32.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

// The one key every test writes under, in either hive.
constexpr char kKey[] = "Software\\hollowMeridian\\Tallyvane";

class Win32CallsTest : public AddInEnvironment {
 protected:
  // Sizes are in bytes and include a string's terminator. An ASSERT here ends only this helper,
  // not the calling test.
  static void Put(HKEY hive, DWORD type, const std::string& name, const void* data, DWORD size) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(hive, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(opened, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
  }
};

TEST_F(Win32CallsTest, ReadsTextAndNumbersOnly) {
  // "Granule" is 7 characters, plus the terminator, so 8.
  Put(HKEY_CURRENT_USER, REG_SZ, "Text", "Granule", 8);
  PutDword(HKEY_CURRENT_USER, kKey, "Number", 480);
  Put(HKEY_CURRENT_USER, REG_BINARY, "Binary", "\x01\x02", 2);
  // "%TMP%" is 5 characters plus the terminator, so 6.
  Put(HKEY_CURRENT_USER, REG_EXPAND_SZ, "Expand", "%TMP%", 6);
  struct Case {
    const char* name;
    RegistryData value;
  } cases[] = {{"Text", "Granule"}, {"Number", 480}, {"Binary", ""}, {"Expand", ""}, {"Missing", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RegistryRead(HKEY_CURRENT_USER, kKey, c.name, kRegistryAccessAll), c.value);
  }
}

TEST_F(Win32CallsTest, WritesTrimmedTextAndDeletes) {
  EXPECT_EQ(RegistryWriteString(HKEY_CURRENT_USER, kKey, "Report Type", "  by project  "), ERROR_SUCCESS);
  EXPECT_EQ(RegistryRead(HKEY_CURRENT_USER, kKey, "Report Type", 1), RegistryData("by project"));
  // Text that is all spaces trims to nothing, but it is still stored as a value.
  RegistryWriteString(HKEY_CURRENT_USER, kKey, "Empty", "   ");
  DWORD type = 0, size = 0;
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &opened), ERROR_SUCCESS);
  // A null data buffer asks only for the type and size.
  EXPECT_EQ(RegQueryValueExA(opened, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(opened);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 1u);  // just the terminator
  RegistryDeleteValue(HKEY_CURRENT_USER, kKey, "Report Type");
  EXPECT_EQ(RegistryRead(HKEY_CURRENT_USER, kKey, "Report Type", 1), RegistryData(""));
}

TEST_F(Win32CallsTest, AReadUnderAMissingKeyCreatesIt) {
  const char* key = "Software\\Policies\\Microsoft\\Security";
  EXPECT_EQ(RegistryRead(HKEY_CURRENT_USER, key, "CheckAdminSettings", kRegistryAccessAll), RegistryData(""));
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
}

TEST_F(Win32CallsTest, AnOrdinaryUserReadsTheInstallationOnlyWithQueryAccess) {
  // "/opt/tallyvane" is 14 characters plus the terminator, so 15.
  Put(HKEY_LOCAL_MACHINE, REG_SZ, "Install Directory", "/opt/tallyvane", 15);
  ::setenv("TALLYVANE_ADMIN", "0", 1);
  // With TALLYVANE_ADMIN at "0", full access to the machine hive fails and reads as empty, while
  // query access still reads the value.
  EXPECT_EQ(RegistryRead(HKEY_LOCAL_MACHINE, kKey, "Install Directory", kRegistryAccessAll), RegistryData(""));
  EXPECT_EQ(RegistryRead(HKEY_LOCAL_MACHINE, kKey, "Install Directory", kRegistryAccessQuery),
            RegistryData("/opt/tallyvane"));
  EXPECT_EQ(RegistryWriteString(HKEY_LOCAL_MACHINE, kKey, "Install Directory", "/elsewhere"),
            ERROR_ACCESS_DENIED);
  ::unsetenv("TALLYVANE_ADMIN");
  EXPECT_EQ(RegistryRead(HKEY_LOCAL_MACHINE, kKey, "Install Directory", kRegistryAccessQuery),
            RegistryData("/opt/tallyvane"));
}

TEST_F(Win32CallsTest, ShellOpensWithTheDefaultVerbShownNormally) {
  // Clears the recorded shell calls, so the two below are the only ones.
  platform::win::sim::Reset();
  ShellOpen("http://www.tallyvane.example/quickstart.html");
  ShellOpenFile("/opt/tallyvane/userguide/userguide.html");
  auto calls = platform::win::sim::ShellCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, "http://www.tallyvane.example/quickstart.html");
  EXPECT_EQ(calls[1].file, "/opt/tallyvane/userguide/userguide.html");
  for (const auto& call : calls) {
    // An empty verb asks for the default action.
    EXPECT_EQ(call.verb, "");
    EXPECT_EQ(call.parameters, "");
    EXPECT_EQ(call.show, SW_SHOWNORMAL);
  }
  EXPECT_NE(CurrentThreadId(), 0u);
}

}  // namespace
