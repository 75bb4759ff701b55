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
#include "tests/support/shell_quote.h"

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
    // The installation's files (the activity form among them) are the
    // tree's resources.
    std::string install = std::string(TV_SOURCE_DIR) + "/resources";
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\hollowMeridian\\Tallyvane", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(install.c_str()),
                   static_cast<DWORD>(install.size() + 1));
    RegCloseKey(key);
  }

  // Runs outlook-host with three explorers on `script`; gives its exit code.
  int Run(const std::string& script) {
    std::string script_path = root_.path() + "/session.txt";
    std::ofstream(script_path) << script;
    std::string command =
        "timeout 60 " + testing_support::ShellQuoted(OUTLOOK_HOST_PATH) + " --explorers 3 --script " +
        testing_support::ShellQuoted(script_path) + " 2>&1";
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
    const char* logged;
  } cases[] = {
      {"fail Application Version\n", "Run failed "},
      {"fail Explorer Caption times=1\n", "Run failed "},
      // A count that cannot be read is no count of zero: the hub starts.
      {"fail Explorers Count times=1\n", "AddExp complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::filesystem::remove(root_.path() + "/tmp/Tallyvane/WorkLogTrace1.out");
    ASSERT_EQ(Run(std::string(c.fault) + kSession), 0) << output_;
    EXPECT_TRUE(InOrder({c.logged, "NewInspector called", "Main terminate"})) << Log();
  }
}

// The mail program's namespace refused at any of its calls, the hub's own
// among them: the add-in's services go on without it, and no session ends
// in a crash (1 when a line of the script itself needed the namespace).
TEST_F(HostSessionTest, ANamespaceRefusedOnceEndsNoSessionInACrash) {
  for (int call = 1; call <= 6; ++call) {
    SCOPED_TRACE(call);
    const int code = Run("fail Application GetNamespace from=" + std::to_string(call) + " times=1\n" + kSession);
    EXPECT_TRUE(code == 0 || code == 1) << code << "\n" << output_;
  }
}

}  // namespace
