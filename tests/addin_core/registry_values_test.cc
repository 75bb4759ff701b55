/*
 * Tests the registry values that TallyvaneUtils keeps under the product key. It covers how flags
 * read, trimming on write, number reads, how a refused write is reported, creating a missing key
 * on read, and locating installed files.
 */
#include <gtest/gtest.h>

#include "addin-shared/product_key.h"
#include "addin/core/tallyvane_utils.h"
#include "platform/win/registry_faults.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

class RegistryValuesTest : public AddInEnvironment {
 protected:
  RegistryValuesTest() { utils_.Initialize(&hub_.log, &hub_); }
  FakeHub hub_;
  TallyvaneUtils utils_;
};

TEST_F(RegistryValuesTest, FlagsAreExactlyTrueOrFalse) {
  struct Case {
    const char* stored;  // null: no value
    bool with_default_true;
    bool with_default_false;
  } cases[] = {
      {"true", true, true},   {"false", false, false}, {"True", true, false},
      {"TRUE", true, false},  {"", true, false},       {nullptr, true, false},
      {" true ", true, true},  // written trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Each case starts with the value deleted and stores the case's text only if there is one.
    utils_.DeleteRegistryValue("Report In HTML");
    if (c.stored) utils_.SetRegistryValue("Report In HTML", c.stored);
    // Only "true" or "false", after trimming and matching case exactly, count. Any other text, or
    // no value, gives the default.
    EXPECT_EQ(utils_.GetBoolRegistryValue(true, "Report In HTML"), c.with_default_true);
    EXPECT_EQ(utils_.GetBoolRegistryValue(false, "Report In HTML"), c.with_default_false);
  }
}

TEST_F(RegistryValuesTest, TextsAreStoredTrimmedAndNumbersReadAsNumbers) {
  // The stored text loses outer spaces but keeps the inner one, while the log line shows the text
  // as it was passed.
  utils_.SetRegistryValue("Daily Report Email Address", "  a b@example.com  ");
  EXPECT_EQ(utils_.GetRegistryValue("Daily Report Email Address"), RegistryData("a b@example.com"));
  PutDword(HKEY_CURRENT_USER, kProductKey, "Drop Idle", 480);
  // A value stored as a DWORD reads back as a number, and a missing value reads as empty text.
  EXPECT_EQ(utils_.GetRegistryValue("Drop Idle"), RegistryData(480));
  EXPECT_EQ(utils_.GetRegistryValue("Not There"), RegistryData(""));
  // A false flag is stored as "false" but logged as "False".
  utils_.SetBoolRegistryValue("Report Workday Only", false);
  EXPECT_EQ(utils_.GetRegistryValue("Report Workday Only"), RegistryData("false"));
  EXPECT_EQ(hub_.log.lines, (std::vector<std::string>{
                                "TLUtils SetRegistryValue: Daily Report Email Address to   a b@example.com  ",
                                "TLUtils SetBoolRegistryValue: Report Workday Only to False",
                            }));
}

TEST_F(RegistryValuesTest, ARefusedWriteKeepsTheOldValueAndSaysSo) {
  ASSERT_TRUE(utils_.SetRegistryValue("Project List", "Acme"));
  // The fault refuses the write before its rename step, and it is switched off again before any
  // check.
  platform::win::registry::SetWriteFault(platform::win::registry::WriteFault::kBeforeRename);
  bool stored = utils_.SetRegistryValue("Project List", "Acme|Beta");
  platform::win::registry::SetWriteFault(platform::win::registry::WriteFault::kNone);
  EXPECT_FALSE(stored);
  EXPECT_EQ(utils_.GetRegistryValue("Project List"), RegistryData("Acme"));
  ASSERT_FALSE(hub_.log.lines.empty());
  EXPECT_EQ(hub_.log.lines.back().rfind("TLUtils SetRegistryValue error registry error ", 0), 0u)
      << hub_.log.lines.back();
}

TEST_F(RegistryValuesTest, AReadCreatesAMissingKey) {
  const std::string key = "Software\\hollowMeridian\\Elsewhere";
  // Reading from a key that does not exist yet gives empty text and leaves the key created.
  EXPECT_EQ(utils_.GetRegistryValue("Anything", key), RegistryData(""));
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
}

TEST_F(RegistryValuesTest, InstallationFilesAreFoundWithQueryAccess) {
  RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", "/opt/tallyvane");
  ::setenv("TALLYVANE_ADMIN", "0", 1);  // an ordinary user may still read it
  // User guide files are looked up in a userguide folder under the install directory.
  EXPECT_EQ(utils_.GetPathToInstallFile("WorkLogForm.oft"), "/opt/tallyvane/WorkLogForm.oft");
  EXPECT_EQ(utils_.GetPathToUserGuideFile("userguide.html"), "/opt/tallyvane/userguide/userguide.html");
  ::unsetenv("TALLYVANE_ADMIN");
}

}  // namespace
