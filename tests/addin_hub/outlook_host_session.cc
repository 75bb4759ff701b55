// The add-in library itself, registered into a fresh system root and loaded
// by the outlook-host program for whole sessions.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/office/add_in_loader.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_host/temp_system_root.h"

namespace {

constexpr const char* kSession =
    "appointment add subject=\"Design review\" start=\"2009-01-05 09:00\" end=\"2009-01-05 10:00\"\n"
    "mail deliver subject=Agenda from=ann@example.com to=me@example.com\n"
    "start\n"
    "inspector open \"Design review\" folder=Calendar\n"
    "inspector open Agenda folder=Inbox\n"
    "mail deliver subject=Minutes from=ann@example.com to=me@example.com\n"
    "explorer close 2\n"
    "explorer open\n"
    "quit\n";

class HostSessionTest : public ::testing::Test {
 protected:
  HostSessionTest() {
    std::string why;
    EXPECT_EQ(platform::office::RegisterLibrary(TALLYVANE_ADDIN_PATH, &why), ERROR_SUCCESS) << why;
  }

  // Runs outlook-host with three explorers on `script`; gives its exit code.
  int Run(const std::string& script) {
    std::string script_path = root_.path() + "/session.txt";
    std::ofstream(script_path) << script;
    std::string command =
        "timeout 60 " + std::string(OUTLOOK_HOST_PATH) + " --explorers 3 --script " + script_path + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    output_.clear();
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output_.append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const {
    std::ifstream in(root_.path() + "/tmp/Tallyvane/WorkLogTrace1.out", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Whether `lines` appear in the log in this order.
  bool InOrder(std::initializer_list<const char*> lines) const {
    std::string log = Log();
    size_t at = 0;
    for (const char* line : lines) {
      at = log.find(line, at);
      if (at == std::string::npos) return false;
    }
    return true;
  }

  static std::string CurrentVersion() {
    char buffer[64] = {};
    DWORD size = sizeof(buffer);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return "<no key>";
    }
    LSTATUS s = RegQueryValueExA(key, "CurrentVersion", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return s == ERROR_SUCCESS ? buffer : "<none>";
  }

  platform::host::testing::TempSystemRoot root_;
  std::string output_;
};

TEST_F(HostSessionTest, ASessionStartsRunsAndEndsTheHub) {
  ASSERT_EQ(Run(kSession), 0) << output_;
  EXPECT_TRUE(InOrder({"TRACE SESSION START", "Initialized, run next ", "Entering run", "Explorer caption: ",
                       "NewInspector called", "For appointment", "NewInspector called",
                       "not ours - remove our toolbar", "NewExplorer called", "Main terminate",
                       "TRACE SESSION STOP"}))
      << Log();
  EXPECT_EQ(CurrentVersion(), "2.1");
  std::string log = Log();
  EXPECT_EQ(log.find("TLMain", log.find("TRACE SESSION STOP")), std::string::npos) << "nothing after the stop line";
}

TEST_F(HostSessionTest, FailuresAtStartAreLoggedAndTheSessionGoesOn) {
  struct Case {
    const char* fault;
    const char* logged;  // "" when nothing may be logged at all
  } cases[] = {
      {"fail Application Version\n", "Run failed "},
      {"fail Explorer Caption times=1\n", "Run failed "},
      {"fail Explorers Count times=1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::filesystem::remove(root_.path() + "/tmp/Tallyvane/WorkLogTrace1.out");
    ASSERT_EQ(Run(std::string(c.fault) + kSession), 0) << output_;
    if (*c.logged != '\0') {
      EXPECT_TRUE(InOrder({c.logged, "NewInspector called", "Main terminate"})) << Log();
    } else {
      EXPECT_EQ(Log(), "");
    }
  }
}

}  // namespace
