/*
 * Runs Install and the msiexec command handler in-process against a temporary system root,
 * checking that an installation can be removed again and leave files and the machine hive as they
 * were. The fixture lays out a small build tree, resources, an unrelated program folder and an
 * unrelated machine value; Install copies into options_.install_dir and writes a record at
 * ManifestPath, which removal by product code reads and then deletes. Most tests compare Files and
 * Machine snapshots before and after, or rewrite the record through ReadManifest and WriteManifest
 * to see what removal does with altered entries, links, paths leading out of the root and a
 * damaged hive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/office/add_in_registration.h"
#include "platform/setup/install_manifest.h"
#include "platform/setup/installer.h"
#include "platform/setup/msiexec.h"
#include "platform/setup/results.h"
#include "platform/win/registry_store.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"

namespace platform::setup {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::win::registry;

// Names both the installation and its record; removal finds the installation by this code.
constexpr const char* kCode = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
// The machine key under which Install writes its values, read back by MachineValue.
constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Every file and folder below the system root apart from the registry's and
// the installer's own bookkeeping, with file contents.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  // The iterator does not descend into a linked folder, so a link placed in the tree is listed but
  // its target's contents are not walked.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).string();
    // The hives and the installer's records change with every install and are checked in other
    // ways, so relative paths starting with either word are skipped.
    if (rel.rfind("registry", 0) == 0 || rel.rfind("installer", 0) == 0) continue;
    std::stringstream text;
    if (entry.is_regular_file()) text << std::ifstream(entry.path()).rdbuf();
    // Folders get a marker value, so a folder left behind or newly made changes the map even when
    // empty.
    files[rel] = entry.is_directory() ? "<folder>" : text.str();
  }
  return files;
}

reg::Hive Machine() {
  DWORD status;
  auto hive = reg::ReadHive(reg::Root::kLocalMachine, &status);
  // A hive that cannot be read compares as an empty one; status is not looked at.
  return hive != nullptr ? *hive : reg::Hive();
}

std::string MachineValue(const std::string& name) {
  const reg::Hive machine = Machine();
  const reg::Key* key = machine.Find(kProductKey);
  const reg::Value* v = key == nullptr ? nullptr : key->FindValue(name);
  // A missing key or value reads as <missing>; otherwise the data's last byte, the terminator
  // counted in a REG_SZ's size (as in the 4 bytes written for yes below), is dropped.
  return v == nullptr ? "<missing>" : v->data.substr(0, v->data.size() - 1);
}

class SetupTest : public ::testing::Test {
 protected:
  // The build tree holds only tlwatch, the add-in and the uninstaller, so unless a test plants
  // more, exactly one add-in gets registered.
  SetupTest() {
    const fs::path build = root_.path() / "build";
    WriteFile(build / "tracker/tlwatch", "tracker program");
    // Owner permissions include execute, which the installed copy must keep.
    fs::permissions(build / "tracker/tlwatch", fs::perms::owner_all);
    // A real add-in library, so that installing can register it.
    fs::create_directories(build / "addin");
    // A real library, because registering an add-in loads it.
    fs::copy_file(TEST_ADDIN_PATH, build / "addin/libTallyvane.so");
    WriteFile(build / "uninstaller/uninstaller", "uninstaller program");
    WriteFile(root_.path() / "resources/userguide/userguide.html", "<html>guide</html>");
    WriteFile(root_.path() / "resources/TLRefreshIcon.bmp", "BM");
    options_ = {build.string(), (root_.path() / "resources").string(),
                (root_.path() / "sys/Program Files/Tallyvane").string(), kCode};
    // What was there before, and must be there after.
    WriteFile(root_.path() / "sys/Program Files/Other/readme.txt", "someone else's");
    HKEY key = nullptr;
    // This value must outlive install and removal, so equality of whole hives afterwards shows
    // that removal took only its own values.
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
  // The stored directory carries a trailing slash.
  EXPECT_EQ(MachineValue("Install Directory"), options_.install_dir + "/");
  EXPECT_EQ(MachineValue("Tallyvane Mode"), "true");
  EXPECT_EQ(MachineValue("Tallynet Mode"), "false");
  EXPECT_EQ(MachineValue("Outlook Security Popups"), "false");
  // The add-in registered itself from where it was installed.
  ASSERT_EQ(AddIns().size(), 1u);
  // Registration names the installed copy, not the build-tree file it was copied from.
  EXPECT_EQ(AddIns()[0].library, Installed("libTallyvane.so").string());

  ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  EXPECT_TRUE(AddIns().empty());
  EXPECT_EQ(Files(root_.path()), files_before);
  // Whole-hive equality covers Software\Other as well as the product key.
  EXPECT_EQ(Machine(), machine_before);
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
  // With the record deleted the code is unknown.
  EXPECT_EQ(Msiexec({"/x", kCode}), kUnknownProduct);  // gone means gone
}

// The project's own resources folder sits beside the programs once
// installed: no name in it may stand where a program goes.
TEST_F(SetupTest, TheProjectsResourcesInstallBesideThePrograms) {
  // The project's real resources replace the fixture's; an uninstaller that is still a regular
  // file shows no resource took a program's place.
  options_.resources_dir = TV_SOURCE_DIR "/resources";
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  EXPECT_TRUE(fs::is_regular_file(Installed("uninstaller")));
  ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
}

TEST_F(SetupTest, AnAddInThatCannotRegisterUndoesTheInstallation) {
  const auto files_before = Files(root_.path());
  // Not a library, so its registration fails after other files are in place, and Install must undo
  // those and the first add-in's registration.
  WriteFile(fs::path(options_.build_dir) / "mailcapture/libMailsnap.so", "not a library");
  EXPECT_EQ(Install(), kInstallFailure);
  EXPECT_NE(err_.str().find("cannot register"), std::string::npos) << err_.str();
  EXPECT_TRUE(AddIns().empty());
  // files_before was taken before this folder was planted in the build tree, so it is removed
  // before comparing.
  fs::remove_all(fs::path(options_.build_dir) / "mailcapture");
  EXPECT_EQ(Files(root_.path()), files_before);
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
}

TEST_F(SetupTest, WhatTheUserAddedAfterwardsStays) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  // A file and a value the user adds after install are not in the record and must survive removal.
  WriteFile(Installed("notes.txt"), "mine");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "User Value", 0, REG_SZ, reinterpret_cast<const BYTE*>("mine"), 5);
  RegCloseKey(key);

  // The code may be joined to an upper-case /X in one argument.
  ASSERT_EQ(Msiexec({"/X" + std::string(kCode)}), kSuccess) << err_.str();
  EXPECT_TRUE(fs::exists(Installed("notes.txt")));
  EXPECT_FALSE(fs::exists(Installed("tlwatch")));
  EXPECT_FALSE(fs::exists(Installed("userguide")));
  EXPECT_EQ(MachineValue("User Value"), "mine");
  EXPECT_EQ(MachineValue("Install Directory"), "<missing>");
}

// Removal reaches every recorded path from its own system root without
// following links, and takes a file only while it is the one installed;
// what it leaves is told. `watched` holds what must come through as it was,
// `gone` what removal must take.
TEST_F(SetupTest, RemovalTakesOnlyWhatItInstalled) {
  const fs::path mine = root_.path() / "mine";
  const fs::path copy = root_.path() / "copy";
  // Saved so each round can point TALLYVANE_SYSROOT back at the fixture's root after the
  // copied-root case moved it.
  const std::string root_a = root_.path().string();
  const fs::path folder = options_.install_dir;
  // change alters the installation after install; watched must read the same before and after
  // removal; gone, unless empty, must not exist afterwards even as a dangling link; told must
  // appear in err_, and an empty one matches anything.
  struct Case {
    const char* what;
    std::function<void()> change;
    fs::path watched, gone;
    const char* told;
  } cases[] = {
      {"a link in the place of the installation folder",
       [&] {
         // A directory link to the user's folder stands where the install folder was; removal must
         // not reach through it into mine.
         fs::remove_all(folder);
         WriteFile(mine / "tlwatch", "my own tlwatch");
         WriteFile(mine / "other", "mine too");
         fs::create_directory_symlink(mine, options_.install_dir);
       },
       mine, "", "Tallyvane is a symbolic link"},
      {"a link in the place of a file",
       [&] {
         WriteFile(mine / "tlwatch", "my own tlwatch");
         fs::remove(Installed("tlwatch"));
         // The link replacing the installed tlwatch is left and named, while the uninstaller is
         // still removed.
         fs::create_symlink(mine / "tlwatch", Installed("tlwatch"));
       },
       mine, Installed("uninstaller"), "tlwatch: it is now a symbolic link"},
      {"a file the user replaced",
       [&] { std::ofstream(Installed("userguide/userguide.html"), std::ios::trunc) << "my notes"; },
       Installed("userguide"), Installed("tlwatch"), "userguide.html: it was changed or replaced"},
      {"a copied system root",
       [&] {
         // Copies to a sibling first, since copying the root into a folder inside itself would
         // recurse, then moves the copy into place and points the system root at it, so removal
         // works inside the copy and the original installation stays.
         const fs::path staging = root_.path().string() + "-staging";
         fs::copy(root_.path(), staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
         fs::rename(staging, copy);
         ::setenv("TALLYVANE_SYSROOT", copy.c_str(), 1);
       },
       folder, copy / "sys/Program Files/Tallyvane/tlwatch", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Install(), kSuccess) << err_.str();
    c.change();
    const auto watched_before = Files(c.watched);
    // Clears earlier output so told is matched against this removal alone.
    err_.str("");
    EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
    EXPECT_EQ(Files(c.watched), watched_before);
    // symlink_status looks at the path itself, so a dangling link still counts as existing.
    EXPECT_TRUE(c.gone.empty() || !fs::exists(fs::symlink_status(c.gone))) << c.gone;
    EXPECT_NE(err_.str().find(c.told), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
    EXPECT_EQ(MachineValue("Install Directory"), "<missing>");

    // The copied root's original is still installed, and removes as ever.
    ::setenv("TALLYVANE_SYSROOT", root_a.c_str(), 1);
    // Only the copied-root case leaves the original with a record; in the others nothing is run
    // and the result is taken as success.
    EXPECT_EQ(fs::exists(ManifestPath(kCode)) ? Msiexec({"/x", kCode}) : kSuccess, kSuccess) << err_.str();
    // Clears what each round left, links included, so the next Install starts from nothing.
    for (const fs::path& p : {folder, mine, copy}) fs::remove_all(p);
  }
}

// A record written before paths were kept relative to the system root and
// files were known by their identity still removes the installation, and
// still never through a link.
TEST_F(SetupTest, AnOlderRecordStillRemoves) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "through a link" : "as installed");
    ASSERT_EQ(Install(), kSuccess) << err_.str();
    std::vector<Entry> entries;
    std::string why;
    ASSERT_TRUE(ReadManifest(ManifestPath(kCode), &entries, &why)) << why;
    // Rewrites the record in the older form: folder, file and add-in entries become absolute paths
    // with no identity.
    for (Entry& e : entries) {
      if (e.kind == EntryKind::kFolder || e.kind == EntryKind::kFile || e.kind == EntryKind::kAddIn) {
        e.path = (root_.path() / e.path).string();
        e.identity.clear();
      }
    }
    ASSERT_TRUE(WriteManifest(ManifestPath(kCode), entries));
    const fs::path mine = root_.path() / "mine";
    const fs::path folder = options_.install_dir;
    if (linked) {
      fs::remove_all(folder);
      WriteFile(mine / "tlwatch", "my own tlwatch");
      fs::create_directory_symlink(mine, options_.install_dir);
    }
    EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
    // The link and the user's tlwatch behind it remain only in the linked round; in both rounds
    // the record goes.
    EXPECT_EQ(fs::exists(fs::symlink_status(folder)), linked);
    EXPECT_EQ(fs::exists(mine / "tlwatch"), linked);
    EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
    for (const fs::path& p : {folder, mine}) fs::remove_all(p);
  }
}

// An edited record never makes removal reach outside the system root:
// neither with "..", nor with an absolute path (the older records' form),
// whatever it names. The installation itself still goes.
TEST_F(SetupTest, ARecordLeadingOutsideTheRootRemovesNothingThere) {
  const fs::path outside = root_.path().string() + "-outside";
  WriteFile(outside / "precious.txt", "the user's");
  WriteFile(outside / "also.txt", "the user's too");
  fs::create_directories(outside / "empty");
  // From the root, sys/.. leads back to the root and the second .. to its parent, so this names
  // the outside folder, a sibling of the root.
  const std::string climbing = "sys/../../" + outside.filename().string();
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  std::vector<Entry> entries;
  std::string why;
  ASSERT_TRUE(ReadManifest(ManifestPath(kCode), &entries, &why)) << why;
  // Puts four entries first: an absolute folder and file outside the root, a ../ path and the
  // climbing path, with the other fields empty.
  entries.insert(entries.begin(), {{EntryKind::kFolder, (outside / "empty").string(), "", ""},
                                   {EntryKind::kFile, (outside / "also.txt").string(), "", ""},
                                   {EntryKind::kFile, "../" + outside.filename().string() + "/precious.txt", "", ""},
                                   {EntryKind::kFile, climbing + "/also.txt", "", ""}});
  ASSERT_TRUE(WriteManifest(ManifestPath(kCode), entries));
  const auto before = Files(outside);

  EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  EXPECT_EQ(Files(outside), before);
  EXPECT_NE(err_.str().find((outside / "also.txt").string() + " leads outside the system root"), std::string::npos)
      << err_.str();
  // The relative ../ entry is not named here; only the absolute and climbing ones are checked in
  // the message.
  EXPECT_NE(err_.str().find(climbing + "/also.txt leads outside the system root"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(Installed("tlwatch")));
  fs::remove_all(outside);
}

// The record is read only as the regular file it was written as: a FIFO in
// its place is not waited on, a link not followed; nothing is removed.
TEST_F(SetupTest, ARecordThatIsNoRegularFileIsNotRead) {
  const std::string manifest = ManifestPath(kCode);
  // The real record waits here so each planted thing can take its name.
  const fs::path elsewhere = root_.path() / "elsewhere.manifest";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* told;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0); }, "it is not a regular file"},
      {"a link", [&] { fs::create_symlink(elsewhere, manifest); }, "it is a symbolic link"},
  };
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  fs::rename(manifest, elsewhere);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    err_.str("");
    // Each refusal leaves the installation in place and says why.
    EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);
    EXPECT_NE(err_.str().find(c.told), std::string::npos) << err_.str();
    EXPECT_TRUE(fs::exists(Installed("tlwatch")));
    // Frees the record's name for the next case and for the restore below.
    fs::remove(manifest);
  }
  fs::rename(elsewhere, manifest);
  EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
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
  // In order: no arguments, an install switch, /x without a code, a path in place of a code, a
  // code one hex digit short in its last group, a well-formed code with no record, and a trailing
  // extra switch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(Msiexec(c.args), c.result);
  }
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));  // none of them removed anything
  // The code matches regardless of letter case, and -uninstall works as the removal switch.
  EXPECT_EQ(Msiexec({"-uninstall", "{12345678-9abc-def0-1234-56789abcdef0}"}), kSuccess) << err_.str();
}

TEST_F(SetupTest, RefusedInstallsChangeNothing) {
  const reg::Hive machine_before = Machine();
  // Also asks for the system's msiexec, so a refusal is seen to leave its folder unmade.
  options_.provide_system_msiexec = true;
  // Each refusal says what to do about it.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> told;
  } cases[] = {
      {"a file in the way", [&] { WriteFile(Installed("TLRefreshIcon.bmp"), "not ours"); },
       {"TLRefreshIcon.bmp is in the way; it was not installed here: move it elsewhere\n",
        "nothing was installed; once what is named above is put right, run tallyvane-setup install again\n"}},
      {"a standard user", [] { ::setenv("TALLYVANE_ADMIN", "0", 1); },
       {"nothing was installed: run it again as an administrator\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // Taken after prepare, so the planted file is part of what must stay unchanged.
    const auto files_before = Files(root_.path());
    err_.str("");
    EXPECT_EQ(Install(), kInstallFailure);
    for (const std::string& told : c.told) EXPECT_NE(err_.str().find(told), std::string::npos) << err_.str();
    EXPECT_EQ(Files(root_.path()), files_before);
    EXPECT_EQ(Machine(), machine_before);
    EXPECT_FALSE(fs::exists(root_.path() / "installer")) << "no folder of records is left behind";
    EXPECT_FALSE(fs::exists(root_.path() / "Windows")) << "the system's msiexec is put in place only by an install";
    // Clears the install folder, planted file included, and the admin setting before the next
    // case.
    fs::remove_all(Installed(""));
    ::unsetenv("TALLYVANE_ADMIN");
  }
}

TEST_F(SetupTest, SecondInstallIsRefusedAndTheFirstStays) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  EXPECT_EQ(Install(), kAlreadyInstalled);
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));
  ::setenv("TALLYVANE_ADMIN", "0", 1);
  // With TALLYVANE_ADMIN set to 0, removal is refused and the files stay.
  EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);  // a standard user cannot remove it either
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));
}

TEST_F(SetupTest, WhatCouldNotBeRemovedStaysRecordedForTheNextTry) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  const std::string hive = reg::HivePath(reg::Root::kLocalMachine);
  const std::string good = (std::stringstream() << std::ifstream(hive).rdbuf()).str();
  // Unreadable hive text makes removing the values fail while the files can still go.
  std::ofstream(hive, std::ios::trunc) << "damaged";
  // Swallows the registry store's diagnostics about the damaged hive until the reset below.
  reg::SetDiagnosticSink([](const std::string&) {});

  EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);
  EXPECT_FALSE(fs::exists(Installed("tlwatch")));  // files went; the registry values could not
  std::vector<Entry> left;
  std::string why;
  ASSERT_TRUE(ReadManifest(ManifestPath(kCode), &left, &why)) << why;
  // After the partial failure the record keeps only entries still undone, here value and key
  // entries.
  for (const Entry& e : left) EXPECT_TRUE(e.kind == EntryKind::kValue || e.kind == EntryKind::kKey) << e.path;

  std::ofstream(hive, std::ios::trunc) << good;
  reg::SetDiagnosticSink(nullptr);
  // With the hive restored, the same record finishes the removal and is then deleted.
  EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  EXPECT_EQ(MachineValue("Install Directory"), "<missing>");
  EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
}

}  // namespace
}  // namespace platform::setup

namespace platform::setup {
namespace {

// The record is read, and removed, only from the installer folder the
// install used: a link put in its place is not followed, and what it leads
// to stays.
TEST_F(SetupTest, RemovalRefusesAnInstallerFolderThatIsALink) {
  ASSERT_EQ(Install(), kSuccess) << err_.str();
  const fs::path installer = root_.path() / "installer";
  const fs::path outside = root_.path().string() + "-outside";
  // Moves the installer folder outside the root and leaves a directory link to it in its place.
  fs::rename(installer, outside);
  fs::create_directory_symlink(outside, installer);

  EXPECT_EQ(Msiexec({"/x", kCode}), kInstallFailure);
  EXPECT_NE(err_.str().find(installer.string() + " is a symbolic link; nothing was removed"), std::string::npos)
      << err_.str();
  // The record behind the link is neither read nor removed.
  EXPECT_TRUE(fs::exists(outside / (std::string(kCode) + ".manifest")));
  EXPECT_TRUE(fs::exists(Installed("tlwatch")));

  fs::remove(installer);
  fs::rename(outside, installer);
  EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
}

// The system's msiexec replaces only an msiexec an install put there:
// anything else at its place stays as it is, and the install is refused
// with the reason.
TEST_F(SetupTest, TheSystemsMsiexecReplacesNothingElse) {
  options_.provide_system_msiexec = true;
  // The system programs folder is Windows/System32 under the root, as the Files lookups below use.
  const fs::path msiexec = fs::path(platform::win::SystemProgramsFolder()) / "msiexec";
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* told;
  } cases[] = {
      {"the user's own file", [&] { WriteFile(msiexec, "the user's own program"); },
       " was not put there by an install; it is left as it is"},
      {"a folder", [&] { fs::create_directories(msiexec / "inside"); }, " is a folder"},
  };
  // Each case plants something at the msiexec path and expects Install to fail with the message,
  // leave Windows unchanged and install nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const auto before = Files(root_.path() / "Windows");
    err_.str("");
    EXPECT_EQ(Install(), kInstallFailure);
    EXPECT_NE(err_.str().find("cannot put msiexec into " + msiexec.parent_path().string() + ": " +
                              msiexec.string() + c.told),
              std::string::npos)
        << err_.str();
    EXPECT_EQ(Files(root_.path() / "Windows"), before);
    EXPECT_FALSE(fs::exists(Installed("tlwatch")));
    fs::remove_all(msiexec);
  }

  // One an earlier install put there is replaced, whatever build it was
  // from, and so is this build's own.
  for (const char* earlier : {"an earlier build's msiexec", ""}) {
    SCOPED_TRACE(earlier);
    if (*earlier != '\0') {
      ASSERT_EQ(Install(), kSuccess) << err_.str();
      ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
      std::ofstream(msiexec, std::ios::trunc) << earlier;
      const int fd = ::open(msiexec.c_str(), O_RDONLY);
      std::ofstream(root_.path() / "installer/system-msiexec", std::ios::trunc) << FileIdentity(fd) << "\n";
      ::close(fd);
    }
    ASSERT_EQ(Install(), kSuccess) << err_.str();
    // In both rounds the install puts MsiexecPath's contents in place.
    EXPECT_EQ(Files(root_.path() / "Windows")["System32/msiexec"],
              (std::stringstream() << std::ifstream(MsiexecPath()).rdbuf()).str());
    ASSERT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
  }
}

// An installation folder the user gave outside the system root is removed
// as one inside it: what install made, from the folder that was there
// before, without following links; what the user had there stays.
TEST_F(SetupTest, AnInstallationOutsideTheRootIsRemovedAsOneInside) {
  const fs::path outside = root_.path().string() + "-chosen";
  struct Case {
    const char* what;
    fs::path folder;
    std::function<void()> change;
    fs::path kept;  // what must be left; the rest of `outside` must be gone
  } cases[] = {
      {"a folder install made, with its parents", outside / "tools/tallyvane", [] {}, ""},
      {"a folder that was there, with the user's file", outside / "mine",
       [&] { WriteFile(outside / "mine/notes.txt", "the user's"); }, outside / "mine/notes.txt"},
      {"a link put in the place of a folder since", outside / "linked",
       [&] {
         fs::remove_all(outside / "linked/userguide");
         WriteFile(outside / "elsewhere/userguide.html", "<html>guide</html>");
         fs::create_directory_symlink(outside / "elsewhere", outside / "linked/userguide");
       },
       outside / "elsewhere/userguide.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(outside);
    // The tallyvane case leaves its folder and the tools parent for install to make; the other
    // folders exist beforehand.
    if (c.folder.filename() != "tallyvane") fs::create_directories(c.folder);
    options_.install_dir = c.folder.string();
    ASSERT_EQ(Install(), kSuccess) << err_.str();
    ASSERT_TRUE(fs::exists(c.folder / "tlwatch"));
    c.change();
    EXPECT_EQ(Msiexec({"/x", kCode}), kSuccess) << err_.str();
    std::vector<fs::path> left;
    // Lists files and empty folders left under outside; outside itself is not listed and linked
    // folders are not entered.
    for (const auto& entry : fs::recursive_directory_iterator(outside)) {
      if (entry.is_regular_file() || (entry.is_directory() && fs::is_empty(entry.path()))) left.push_back(entry.path());
    }
    // A case either names the one file that must be left or expects nothing, so no folder install
    // made may remain.
    if (!c.kept.empty()) {
      EXPECT_EQ(left, std::vector<fs::path>{c.kept});
    } else {
      EXPECT_TRUE(left.empty()) << left.front();
    }
    EXPECT_FALSE(fs::exists(ManifestPath(kCode)));
    fs::remove_all(outside);
  }
}

}  // namespace
}  // namespace platform::setup
