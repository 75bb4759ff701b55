/*
 * Runs RunRegCommand through scripted steps and checks each step's exit code, stdout and stderr.
 * Run gives the command fresh string streams for every step. Stdout is compared exactly, or by
 * substring when the expected text starts with "*". Stderr must be empty, or contain the expected
 * text. Steps in one test build on the state earlier steps left, and gtest makes a fresh fixture,
 * with its own root_, for each test.
 */
#include "platform/win/tools/reg/reg_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "tests/platform_win/temp_system_root.h"

namespace platform::win::tools {
namespace {

// Uses the short root name; queries print it back expanded to HKEY_CURRENT_USER.
constexpr const char* kKey = "HKCU\\Software\\hollowMeridian\\Tallyvane";

struct Step {
  std::vector<std::string> args;
  int exit_code;
  std::string out;  // expected stdout; "*" followed by text: stdout contains the text
  std::string err;  // text stderr must contain ("" for an empty stderr)
};

class RegCommandTest : public ::testing::Test {
 protected:
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      std::string line;
      // Each argument is followed by a space; the line only labels failures through SCOPED_TRACE.
      for (const std::string& a : step.args) line += a + " ";
      SCOPED_TRACE(line);
      std::ostringstream out, err;
      EXPECT_EQ(RunRegCommand(step.args, out, err), step.exit_code);
      // The "*" form suits output the test does not pin whole, such as a failing query that still
      // prints the key path.
      if (!step.out.empty() && step.out[0] == '*') {
        EXPECT_NE(out.str().find(step.out.substr(1)), std::string::npos) << out.str();
      } else {
        EXPECT_EQ(out.str(), step.out);
      }
      if (step.err.empty()) {
        EXPECT_EQ(err.str(), "");
      } else {
        EXPECT_NE(err.str().find(step.err), std::string::npos) << err.str();
      }
    }
  }
  platform::win::testing::TempSystemRoot root_;
};

constexpr const char* kDone = "The operation completed successfully.\n";
// Matched as a substring of stderr when a key or value is absent.
constexpr const char* kMissing = "unable to find";

TEST_F(RegCommandTest, AddQueryDelete) {
  // An upper-case verb and switches, the long root name with a trailing backslash and a lower-case
  // type are all accepted. The DWORD given as 0x1f queries back as 0x1f. Deleting the parent key
  // also removes Tallyvane and its Sub key.
  Run({
      {{"add", kKey, "/v", "Granule Size", "/d", "15", "/f"}, 0, kDone, ""},
      {{"query", kKey, "/v", "Granule Size"},
       0,
       "\nHKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane\n    Granule Size    REG_SZ    15\n\n",
       ""},
      {{"ADD", "HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane\\", "/V", "Count", "/T", "reg_dword", "/D",
        "0x1f", "/F"},
       0, kDone, ""},
      {{"add", kKey + std::string("\\Sub"), "/f"}, 0, kDone, ""},
      {{"query", kKey},
       0,
       "\nHKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane\n"
       "    Granule Size    REG_SZ    15\n"
       "    Count    REG_DWORD    0x1f\n\n"
       "HKEY_CURRENT_USER\\Software\\hollowMeridian\\Tallyvane\\Sub\n",
       ""},
      {{"delete", kKey, "/v", "Count", "/f"}, 0, kDone, ""},
      {{"query", kKey, "/v", "Count"}, 1, "*Tallyvane", kMissing},
      {{"delete", "HKCU\\Software\\hollowMeridian", "/f"}, 0, kDone, ""},
      {{"query", kKey}, 1, "", kMissing},
      {{"query", "HKCU\\Software"}, 0, "\nHKEY_CURRENT_USER\\Software\n\n", ""},
  });
}

TEST_F(RegCommandTest, RefusalsLeaveTheRegistryAsItWas) {
  // The closing query still finds Granule Size as 15 after every refusal. 4294967296 is 2^32, one
  // past the largest REG_DWORD, so like 12abc it fails as non-numeric.
  Run({
      {{"add", kKey, "/v", "Granule Size", "/d", "15", "/f"}, 0, kDone, ""},
      {{"add", kKey, "/v", "Granule Size", "/d", "30"}, 1, "", "exists already"},
      {{"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "12abc", "/f"}, 1, "", "numeric"},
      {{"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "4294967296", "/f"}, 1, "", "numeric"},
      {{"add", kKey, "/v", "n", "/t", "REG_BINARY", "/d", "00", "/f"}, 1, "", "Invalid syntax"},
      {{"delete", kKey}, 1, "", "/f"},
      {{"delete", "HKCU", "/f"}, 1, "", "root key"},
      {{"query", "HKXX\\Software"}, 1, "", "Invalid syntax"},
      {{"query", kKey, "/f"}, 1, "", "Invalid syntax"},
      {{"frobnicate", kKey}, 1, "", "Invalid syntax"},
      {{"query"}, 1, "", "Invalid syntax"},
      {{"query", kKey, "/v", "Granule Size"}, 0, "*REG_SZ    15\n", ""},
  });
}

TEST_F(RegCommandTest, AskedForItsUsageItPrintsItAndSucceeds) {
  Run({
      {{"/?"}, 0, "*Usage:\n", ""},
      {{"-h"}, 0, "*Usage:\n", ""},
      {{"--help"}, 0, "*Usage:\n", ""},
      {{"--bogus"}, 1, "", "Invalid syntax"},
  });
}

TEST_F(RegCommandTest, StandardUserIsRefusedTheMachineHive) {
  ::setenv("TALLYVANE_ADMIN", "0", 1);
  Run({
      {{"add", "HKLM\\Software\\hollowMeridian\\Tallyvane", "/v", "Tallyvane Mode", "/d", "true", "/f"},
       1, "", "Access is denied"},
      {{"add", kKey, "/v", "Granule Size", "/d", "15", "/f"}, 0, kDone, ""},
  });
}

}  // namespace
}  // namespace platform::win::tools
