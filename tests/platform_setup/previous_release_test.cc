// An installation of the previous release, as its build left it
// (tests/fixtures/previous_release), met by this build's setup program,
// msiexec and outlook-host, each run as a program. That release's add-in
// libraries take the platform from the program that loads them, so no
// program of this build can load them: their stand-ins here are no
// libraries at all, and nothing of this build may need to load them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/setup/install_manifest.h"
#include "platform/win/registry_store.h"
#include "tests/platform_win/temp_system_root.h"
#include "tests/support/shell_quote.h"

namespace {

namespace fs = std::filesystem;
namespace reg = platform::win::registry;
using testing_support::ShellQuoted;

const fs::path kFixture = TV_SOURCE_DIR "/tests/fixtures/previous_release";
const std::string kSetup = ShellQuoted(TV_BINARY_DIR "/platform/setup/tallyvane-setup");
const std::string kMsiexec = ShellQuoted(TV_BINARY_DIR "/platform/setup/msiexec");
const std::string kHost = ShellQuoted(TV_BINARY_DIR "/platform/host/outlook-host");
constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";
constexpr const char* kAddInsKey = "Software\\Microsoft\\Office\\Outlook\\Addins";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// What make_fixture.py recorded for the file at `recorded`.
std::string StandIn(const std::string& recorded) { return "previous release: " + recorded + "\n"; }

// Every file below `folder`, with its contents.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
  }
  return files;
}

class PreviousReleaseTest : public ::testing::Test {
 protected:
  PreviousReleaseTest() {
    ::setenv("TMP", (root_.path() / "tmp").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("TALLYVANE_CLOCK", "manual:1710180000", 1);  // 2024-03-11 18:00 UTC
    ::unsetenv("TALLYVANE_MSIEXEC");
    // The user's store, made before the add-ins were there.
    EXPECT_EQ(Host("quit\n"), 0) << Output();
    LayOutPreviousRelease();
    // The user's settings and data, which no installation touches.
    WriteFile(root_.path() / "tmp/Tallyvane/tracker_slots20240311.out", "|StartTime:32400|EndTime:32460|\r\n");
    std::ofstream(root_.path() / "registry/HKCU.reg", std::ios::app)
        << "\n[HKEY_CURRENT_USER\\" << kProductKey << "]\n\"Project List\"=\"Apollo|Gemini\"\n\"Granule Size\"=\"600\"\n";
    users_ = UsersFiles();
    users_values_ = Values(reg::Root::kCurrentUser, kProductKey);
  }
  ~PreviousReleaseTest() override {
    for (const char* name : {"TMP", "TALLYVANE_CLOCK"}) ::unsetenv(name);
    std::error_code ec;
    fs::remove(Log(), ec);
  }

  // The record, the hives with this root in them, and a stand-in for each
  // file the record names and for the system's msiexec.
  void LayOutPreviousRelease() {
    for (const auto& [relative, text] : Files(kFixture)) {
      if (relative.rfind("installer", 0) != 0 && relative.rfind("registry", 0) != 0) continue;
      std::string laid = text;
      for (size_t at; (at = laid.find("@ROOT@")) != std::string::npos;) laid.replace(at, 6, root_.path().string());
      WriteFile(root_.path() / relative, laid);
    }
    for (const char* own : {"installer", "registry"}) fs::permissions(root_.path() / own, fs::perms::owner_all);
    std::vector<platform::setup::Entry> entries;
    std::string why;
    ASSERT_TRUE(platform::setup::ReadManifest(Manifest(), &entries, &why)) << why;
    for (const platform::setup::Entry& e : entries) {
      if (e.kind == platform::setup::EntryKind::kFolder) fs::create_directories(root_.path() / e.path);
      if (e.kind == platform::setup::EntryKind::kFile) WriteFile(root_.path() / e.path, StandIn(e.path));
    }
    WriteFile(SystemMsiexec(), StandIn("Windows/System32/msiexec"));
    fs::permissions(SystemMsiexec(), fs::perms::owner_all);
  }

  int Run(const std::string& command) {
    const int status = std::system((command + " >" + ShellQuoted(Log()) + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Host(const std::string& script) {
    WriteFile(root_.path() / "session.txt", script);
    return Run(kHost + " --script " + ShellQuoted((root_.path() / "session.txt").string()));
  }
  std::string Output() const { return ReadFile(Log()); }
  std::string Log() const { return root_.path().string() + ".log"; }

  fs::path Installed(const std::string& name = "") const { return root_.path() / "Program Files/Tallyvane" / name; }
  fs::path SystemMsiexec() const { return root_.path() / "Windows/System32/msiexec"; }
  std::string Manifest() const { return platform::setup::ManifestPath(TV_PRODUCT_CODE); }

  // The user's own: the data folder and the profiles with their stores,
  // each file by its size and a hash of its bytes.
  std::map<std::string, std::string> UsersFiles() const {
    std::map<std::string, std::string> files;
    for (const char* folder : {"tmp", "profiles"}) {
      for (const auto& [name, text] : Files(root_.path() / folder)) {
        files[std::string(folder) + "/" + name] = std::to_string(text.size()) + ":" +
                                                   std::to_string(std::hash<std::string>{}(text));
      }
    }
    return files;
  }
  // The values of `key` and of every key below it, by key and name.
  static std::map<std::string, std::string> Values(reg::Root root, const std::string& key) {
    DWORD status = 0;
    const auto hive = reg::ReadHive(root, &status);
    std::map<std::string, std::string> values;
    if (hive == nullptr) return values;
    for (const reg::Key* k : hive->AllKeys()) {
      if (k->path.rfind(key, 0) != 0) continue;
      for (const reg::Value& v : k->values) values[k->path + " " + v.name] = v.data;
    }
    return values;
  }
  void ExpectTheUsersSettingsAndDataKept() const {
    EXPECT_EQ(UsersFiles(), users_);
    EXPECT_EQ(Values(reg::Root::kCurrentUser, kProductKey), users_values_);
  }

  platform::win::testing::TempSystemRoot root_;
  std::map<std::string, std::string> users_, users_values_;
};

// Installed over, the previous release gives way to this build: its files
// replaced, its add-ins registered from the new libraries, which the mail
// program loads; the user's settings and data stay as they were.
TEST_F(PreviousReleaseTest, InstallOverItUpgrades) {
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  EXPECT_NE(Output().find("is installed from an earlier build: it is removed first"), std::string::npos) << Output();
  ExpectTheUsersSettingsAndDataKept();
  for (const char* built : {"tracker/tlwatch", "addin/libTallyvane.so", "mailcapture/libMailsnap.so"}) {
    SCOPED_TRACE(built);
    EXPECT_EQ(ReadFile(Installed(fs::path(built).filename())), ReadFile(fs::path(TV_BINARY_DIR) / built));
  }
  EXPECT_EQ(ReadFile(SystemMsiexec()), ReadFile(TV_BINARY_DIR "/platform/setup/msiexec"));
  const auto add_ins = Values(reg::Root::kCurrentUser, kAddInsKey);
  for (const char* prog_id : {"Tallyvane.Connect", "Mailsnap.Connect"}) {
    SCOPED_TRACE(prog_id);
    const std::string library = std::string(kAddInsKey) + "\\" + prog_id + " Library";
    ASSERT_EQ(add_ins.count(library), 1u);
    EXPECT_EQ(add_ins.at(library).rfind(Installed().string(), 0), 0u) << add_ins.at(library);
  }
  // Both add-ins load into the mail program, and each is connected.
  EXPECT_EQ(Host("addin disconnect Tallyvane.Connect\naddin disconnect Mailsnap.Connect\n"), 0) << Output();
  // What is installed now is this build's own.
  EXPECT_EQ(Run(kSetup + " install"), 1638 & 0xff) << Output();
}

// The user changed a file of the previous release's installation (a report
// template made their own). Removal keeps that file, and it is then in the
// way of this build's copy: the install is refused. The previous release
// must then still be there as it was, its files and its add-ins'
// registrations, so that the user keeps a working product until what is
// named is put right.
TEST_F(PreviousReleaseTest, AnInstallRefusedOverItLeavesItInstalled) {
  const fs::path changed = Installed("ReportHeaderTemplate.html");
  WriteFile(changed, StandIn("Program Files/Tallyvane/ReportHeaderTemplate.html") + "<!-- the user's own -->\n");
  const auto files = Files(Installed());
  const auto add_ins = Values(reg::Root::kCurrentUser, kAddInsKey);
  const std::string record = ReadFile(Manifest());
  ASSERT_NE(Run(kSetup + " install"), 0) << Output();
  EXPECT_NE(Output().find(changed.string()), std::string::npos) << Output();
  EXPECT_EQ(Files(Installed()), files);
  EXPECT_EQ(Values(reg::Root::kCurrentUser, kAddInsKey), add_ins);
  EXPECT_EQ(ReadFile(Manifest()), record);
  ExpectTheUsersSettingsAndDataKept();
}

// This build's msiexec removes the previous release's installation whole,
// its add-in registrations with it, without loading its libraries; only
// the user's settings and data, and the system's msiexec, are left.
TEST_F(PreviousReleaseTest, MsiexecRemovesIt) {
  // The root was installed elsewhere and moved here since: its registrations
  // name the libraries where they were.
  const fs::path hive = root_.path() / "registry/HKCU.reg";
  std::string text = ReadFile(hive);
  for (size_t at; (at = text.find(root_.path().string() + "/")) != std::string::npos;) {
    text.replace(at, root_.path().string().size(), "/where/it/was");
  }
  WriteFile(hive, text);
  ASSERT_EQ(Run(kMsiexec + " /x " TV_PRODUCT_CODE), 0) << Output();
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(fs::exists(Manifest()));
  EXPECT_TRUE(Values(reg::Root::kLocalMachine, kProductKey).empty());
  EXPECT_TRUE(Values(reg::Root::kCurrentUser, kAddInsKey).empty());
  ExpectTheUsersSettingsAndDataKept();
  EXPECT_TRUE(fs::exists(SystemMsiexec()));
  // And this build installs in its place, over the msiexec left there.
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  EXPECT_EQ(ReadFile(SystemMsiexec()), ReadFile(TV_BINARY_DIR "/platform/setup/msiexec"));
  ExpectTheUsersSettingsAndDataKept();
}

}  // namespace
