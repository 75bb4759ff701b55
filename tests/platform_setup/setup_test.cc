#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/office/add_in_registration.h"
#include "platform/setup/install_manifest.h"
#include "platform/setup/installer.h"
#include "platform/setup/msiexec.h"
#include "platform/setup/results.h"
#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"

namespace platform::setup {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::win::registry;

constexpr const char* kCode = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Every file and folder below the system root apart from the registry's and
// the installer's own bookkeeping, with file contents.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).string();
    if (rel.rfind("registry", 0) == 0 || rel.rfind("installer", 0) == 0) continue;
    std::stringstream text;
    if (entry.is_regular_file()) text << std::ifstream(entry.path()).rdbuf();
    files[rel] = entry.is_directory() ? "<folder>" : text.str();
  }
  return files;
}

reg::Hive Machine() {
  DWORD status;
  auto hive = reg::ReadHive(reg::Root::kLocalMachine, &status);
  return hive != nullptr ? *hive : reg::Hive();
}

std::string MachineValue(const std::string& name) {
  const reg::Hive machine = Machine();
  const reg::Key* key = machine.Find(kProductKey);
  const reg::Value* v = key == nullptr ? nullptr : key->FindValue(name);
  return v == nullptr ? "<missing>" : v->data.substr(0, v->data.size() - 1);
}

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    const fs::path build = root_.path() / "build";
    WriteFile(build / "tracker/tlwatch", "tracker program");
    fs::permissions(build / "tracker/tlwatch", fs::perms::owner_all);
    // A real add-in library, so that installing can register it.
    fs::create_directories(build / "addin");
    fs::copy_file(TEST_ADDIN_PATH, build / "addin/libTallyvane.so");
    WriteFile(build / "uninstaller/uninstaller", "uninstaller program");
    WriteFile(root_.path() / "resources/userguide/userguide.html", "<html>guide</html>");
    WriteFile(root_.path() / "resources/TLRefreshIcon.bmp", "BM");
    options_ = {build.string(), (root_.path() / "resources").string(),
                (root_.path() / "sys/Program Files/Tallyvane").string(), kCode};
    // What was there before, and must be there after.
    WriteFile(root_.path() / "sys/Program Files/Other/readme.txt", "someone else's");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4);
    RegCloseKey(key);
  }

  int Install() { return platform::setup::Install(options_, out_, err_); }

 public:
  int Msiexec(const std::vector<std::string>& args) { return RunMsiexec(args, out_, err_); }
  fs::path Installed(const std::string& name) const { return fs::path(options_.install_dir) / name; }
  static std::vector<platform::office::AddInRegistration> AddIns() { return platform::office::RegisteredAddIns(); }

 protected:

  platform::win::testing::TempSystemRoot root_;
  InstallOptions options_;
  std::ostringstream out_, err_;
};

TEST_F(SetupTest, InstallThenRemoveLeavesTheSystemAsItWas) {
  const auto files_before = Files(root_.path());
  const reg::Hive machine_before = Machine();

  ASSERT_EQ(Install(), kSuccess) << err_.str();
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));
  EXPECT_TRUE((fs::status(Installed("tlwatch")).permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE(fs::exists(Installed("libTallyvane.so")));
  EXPECT_TRUE(fs::exists(Installed("uninstaller")));
  EXPECT_FALSE(fs::exists(Installed("granularize")));  // not built, so not installed
  EXPECT_TRUE(fs::exists(Installed("userguide/userguide.html")));
  EXPECT_TRUE(fs::exists(Installed("TLRefreshIcon.bmp")));
  EXPECT_EQ(MachineValue("Install Directory"), options_.install_dir + "/");
  EXPECT_EQ(MachineValue("Tallyvane Mode"), "true");
  EXPECT_EQ(MachineValue("Tallynet Mode"), "false");
  EXPECT_EQ(MachineValue("Outlook Security Popups"), "false");
  // The add-in registered itself from where it was installed.
  ASSERT_EQ(AddIns().size(), 1u);
  EXPECT_EQ(AddIns()[0].library, Installed("libTallyvane.so").string());

  ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  EXPECT_TRUE(AddIns().empty());
  EXPECT_EQ(Files(root_.path()), files_before);
  EXPECT_EQ(Machine(), machine_before);
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
  EXPECT_EQ(Msiexec({"/x", kCode}), kUnknownProduct);  // gone means gone
}

// The project's own resources folder sits beside the programs once
// installed: no name in it may stand where a program goes.
TEST_F(SetupTest, TheProjectsResourcesInstallBesideThePrograms) {
  options_.resources_dir = TV_SOURCE_DIR "/resources";
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  EXPECT_TRUE(fs::is_regular_file(Installed("uninstaller")));
  ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
}

TEST_F(SetupTest, AnAddInThatCannotRegisterUndoesTheInstallation) {
  const auto files_before = Files(root_.path());
  WriteFile(fs::path(options_.build_dir) / "mailcapture/libMailsnap.so", "not a library");
  EXPECT_EQ(Install(), kInstallFailure);
  EXPECT_NE(err_.str().find("cannot register"), std::string::npos) << err_.str();
  EXPECT_TRUE(AddIns().empty());
  fs::remove_all(fs::path(options_.build_dir) / "mailcapture");
  EXPECT_EQ(Files(root_.path()), files_before);
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
}

TEST_F(SetupTest, WhatTheUserAddedAfterwardsStays) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  WriteFile(Installed("notes.txt"), "mine");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "User Value", 0, REG_SZ, reinterpret_cast<const BYTE*>("mine"), 5);
  RegCloseKey(key);

  ASSERT_EQ(Msiexec({"/X" + std::string(kCode)}), kSuccess) << err_.str();
  EXPECT_TRUE(fs::exists(Installed("notes.txt")));
  EXPECT_FALSE(fs::exists(Installed("tlwatch")));
  EXPECT_FALSE(fs::exists(Installed("userguide")));
  EXPECT_EQ(MachineValue("User Value"), "mine");
  EXPECT_EQ(MachineValue("Install Directory"), "<missing>");
}

TEST_F(SetupTest, MsiexecCommandLines) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  struct Case {
    std::vector<std::string> args;
    int result;
  } cases[] = {
      {{}, kInvalidCommandLine},
      {{"/i", kCode}, kInvalidCommandLine},
      {{"/x"}, kInvalidCommandLine},
      {{"/x", "../../registry/HKLM.reg"}, kInvalidCommandLine},
      {{"/x", "{12345678-9ABC-DEF0-1234-56789ABCDEF}"}, kInvalidCommandLine},
      {{"/x", "{00000000-0000-0000-0000-000000000000}"}, kUnknownProduct},
      {{"/x", kCode, "/qn"}, kInvalidCommandLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(Msiexec(c.args), c.result);
  }
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));  // none of them removed anything
  EXPECT_EQ(Msiexec({"-uninstall", "{12345678-9abc-def0-1234-56789abcdef0}"}), kSuccess) << err_.str();
}

TEST_F(SetupTest, RefusedInstallsChangeNothing) {
  const reg::Hive machine_before = Machine();
  struct Case {
    const char* what;
    void (*prepare)(SetupTest&);
  } cases[] = {
      {"a file in the way", [](SetupTest& t) { WriteFile(t.Installed("TLRefreshIcon.bmp"), "not ours"); }},
      {"a standard user", [](SetupTest&) { ::setenv("TALLYVANE_ADMIN", "0", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(*this);
    const auto files_before = Files(root_.path());
    EXPECT_EQ(Install(), kInstallFailure);
    EXPECT_EQ(Files(root_.path()), files_before);
    EXPECT_EQ(Machine(), machine_before);
    EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
    fs::remove_all(Installed(""));
    ::unsetenv("TALLYVANE_ADMIN");
  }
}

TEST_F(SetupTest, SecondInstallIsRefusedAndTheFirstStays) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  EXPECT_EQ(Install(), kAlreadyInstalled);
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));
  ::setenv("TALLYVANE_ADMIN", "0", 1);
  EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);  // a standard user cannot remove it either
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));
}

TEST_F(SetupTest, WhatCouldNotBeRemovedStaysRecordedForTheNextTry) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  const std::string hive = reg::HivePath(reg::Root::kLocalMachine);
  const std::string good = (std::stringstream() << std::ifstream(hive).rdbuf()).str();
  std::ofstream(hive, std::ios::trunc) << "damaged";
  reg::SetDiagnosticSink([](const std::string&) {});

  EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);
  EXPECT_FALSE(fs::exists(Installed("tlwatch")));  // files went; the registry values could not
  std::vector<Entry> left;
  std::string why;
  ASSERT_TRUE(ReadManifest(ManifestPath(kCode), &left, &why)) << why;
  for (const Entry& e : left) EXPECT_TRUE(e.kind == EntryKind::kValue || e.kind == EntryKind::kKey) << e.path;

  std::ofstream(hive, std::ios::trunc) << good;
  reg::SetDiagnosticSink(nullptr);
  EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  EXPECT_EQ(MachineValue("Install Directory"), "<missing>");
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
}

}  // namespace
}  // namespace platform::setup
