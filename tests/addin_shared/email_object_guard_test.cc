/*
 * Tests how TallyvaneCommonUtils decides whether the Outlook e-mail object guard is in place, and
 * how it records that the guard is in place. The decision draws on three sources: the
 * installation's "Outlook Security Popups" text under kProductKey in HKLM, the Outlook version
 * passed to Initialize, and the CheckAdminSettings policy under kPolicyKey in HKCU. The
 * TALLYVANE_ADMIN environment variable is set around each call to play an administrator or an
 * ordinary user.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_shared/recording_log.h"

namespace {

constexpr char kPolicyKey[] = "Software\\Policies\\Microsoft\\Security";

class EmailGuardTest : public AddInEnvironment {
 protected:
  // Each call builds fresh utilities, so no answer carries over from the previous case.
  // TALLYVANE_ADMIN is set only around Initialize and the query, and is unset afterwards so later
  // cases start without it.
  bool GuardInPlace(const char* version, bool administrator) {
    ::setenv("TALLYVANE_ADMIN", administrator ? "1" : "0", 1);
    TallyvaneCommonUtils utils;
    utils.Initialize(&log_, "Tallyvane", version);
    bool answer = utils.EmailObjectGuardInPlace();
    ::unsetenv("TALLYVANE_ADMIN");
    return answer;
  }
  RecordingLog log_;
};

// In the table, only the exact text "true" or "false" decides the case. With no such value,
// version 8 or 10 alone gives true and version 11 gives false. For version 12, a policy of DWORD 1
// gives true and DWORD 0 gives false. Text "1" and "0" count the same way as the DWORDs, and an
// empty version gives false.
TEST_F(EmailGuardTest, InstallationValueThenVersionThenPolicy) {
  enum Policy { kNoPolicy, kDword0, kDword1, kText0, kText1 };
  struct Case {
    const char* version;
    const char* installation;  // null: no value
    Policy policy;
    bool administrator;
    bool in_place;
  } cases[] = {
      // The installation's value holds for every user, administrator or not.
      {"12.0.4518.1014", "true", kNoPolicy, false, true},
      {"12.0.4518.1014", "true", kNoPolicy, true, true},
      {"9.0.0.2416", "false", kNoPolicy, false, false},  // even on Outlook 2000
      {"10.0.2627", "false", kDword1, true, false},
      // Compared with case: "True" leaves it to the version and the policy.
      {"10.0.2627", "True", kNoPolicy, false, true},
      {"12.0.4518.1014", "True", kNoPolicy, true, false},
      {"8.0.0.4212", nullptr, kNoPolicy, false, true},
      {"10.0.2627", nullptr, kNoPolicy, true, true},
      {"11.0.5608.0", nullptr, kNoPolicy, false, false},
      {"12.0.4518.1014", nullptr, kDword1, false, true},
      {"12.0.4518.1014", nullptr, kDword0, true, false},
      {"11.0.5608.0", nullptr, kText1, true, true},
      {"11.0.5608.0", nullptr, kText0, false, false},
      {"", nullptr, kNoPolicy, false, false},  // no version number: not an old Outlook
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << (c.installation ? c.installation : "-")
                                    << " policy " << c.policy << " admin " << c.administrator);
    // Both values are deleted before every case so that nothing one case wrote leaks into the
    // next.
    RegistryDeleteValue(HKEY_LOCAL_MACHINE, kProductKey, "Outlook Security Popups");
    RegistryDeleteValue(HKEY_CURRENT_USER, kPolicyKey, "CheckAdminSettings");
    if (c.installation) {
      RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Outlook Security Popups", c.installation);
    }
    // PutDword stores the policy as REG_DWORD, while the text cases store it as a string, so both
    // value types are read.
    if (c.policy == kDword0 || c.policy == kDword1) {
      PutDword(HKEY_CURRENT_USER, kPolicyKey, "CheckAdminSettings", c.policy == kDword1 ? 1 : 0);
    }
    if (c.policy == kText0 || c.policy == kText1) {
      RegistryWriteString(HKEY_CURRENT_USER, kPolicyKey, "CheckAdminSettings",
                          c.policy == kText1 ? "1" : "0");
    }
    EXPECT_EQ(GuardInPlace(c.version, c.administrator), c.in_place);
  }
}

TEST_F(EmailGuardTest, TracesTheWayToTheAnswer) {
  PutDword(HKEY_CURRENT_USER, kPolicyKey, "CheckAdminSettings", 1);
  // The same setup as the table's version 12, DWORD 1 case. The expected trace follows that order
  // of checks: the version test for 2002 fails, then the policy value is read and found enabled.
  EXPECT_TRUE(GuardInPlace("12.0.4518.1014", false));
  EXPECT_EQ(log_.lines, (std::vector<std::string>{
                            "TallyvaneCommonUtils Check for Outlook 2002",
                            "TallyvaneCommonUtils Outlook version is 12.0.4518.1014",
                            "TallyvaneCommonUtils not 2002",
                            "TallyvaneCommonUtils server security settings: 1",
                            "TallyvaneCommonUtils server security settings enabled",
                        }));
}

TEST_F(EmailGuardTest, MarkIsWrittenOrItsRefusalLogged) {
  for (bool administrator : {true, false}) {
    SCOPED_TRACE(administrator);
    RegistryDeleteValue(HKEY_LOCAL_MACHINE, kProductKey, "Outlook Security Popups");
    // The log is cleared each round, so each expectation sees only that round's lines.
    log_.lines.clear();
    ::setenv("TALLYVANE_ADMIN", administrator ? "1" : "0", 1);
    TallyvaneCommonUtils utils;
    utils.Initialize(&log_, "Tallyvane", "12.0.4518.1014");
    utils.MarkEmailObjectGuardInPlace();
    ::unsetenv("TALLYVANE_ADMIN");
    // RegistryDataText gives "" when the value was never stored, which is what the
    // non-administrator round expects.
    std::string stored = RegistryDataText(RegistryRead(HKEY_LOCAL_MACHINE, kProductKey,
                                                       "Outlook Security Popups", 1));
    if (administrator) {
      EXPECT_EQ(stored, "true");
      EXPECT_EQ(log_.lines, std::vector<std::string>{"TallyvaneCommonUtils MarkEmailObjectGuardInPlace"});
    } else {
      EXPECT_EQ(stored, "");
      // A refused write yields two lines. Only the second, which carries the system error text and
      // the step, is checked.
      ASSERT_EQ(log_.lines.size(), 2u);
      EXPECT_EQ(log_.lines[1],
                "TallyvaneCommonUtils MarkEmailObjectGuardInPlace error Permission denied write popups value");
    }
  }
}

}  // namespace
