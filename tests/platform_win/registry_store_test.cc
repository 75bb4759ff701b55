/*
 * Runs the registry emulation through its Win32 calls from two processes at once and over damaged
 * or planted hive files. It checks that writes from both processes survive and that a value read
 * before yields to another process's write. A hive that is cut short, past the key limits, or not
 * the user's own regular file must be refused with one diagnostic line and left byte for byte as
 * it was. Write and Read open the product key under HKEY_CURRENT_USER anew on each call, and
 * StartChild and WaitChild fork the second process. Complaints are caught by installing a sink
 * with SetDiagnosticSink and removing it with nullptr before checking them.
 */
#include "platform/win/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/registry_faults.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"
#include "tests/support/hostile_input.h"
#include "tests/support/planted_path.h"

namespace platform::win::registry {
namespace {

// Every test reads and writes values under this one key; the doubled backslashes separate a
// three-level subkey path.
constexpr const char* kProductKey = "Software\\hollowMeridian\\Tallyvane";

// Creates the key if absent, sets one REG_SZ value and returns the first failing status. The size
// counts the terminating NUL, so "15" is stored as 3 bytes.
LSTATUS Write(const std::string& name, const std::string& text) {
  HKEY key = nullptr;
  LSTATUS s = RegCreateKeyExA(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (s != ERROR_SUCCESS) return s;
  s = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return s;
}

// The value's text, or "<error N>".
std::string Read(const std::string& name) {
  HKEY key = nullptr;
  LSTATUS s = RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key);
  if (s != ERROR_SUCCESS) return "<error " + std::to_string(s) + ">";
  // Values up to 256 bytes, NUL included, fit; a longer one makes the query fail, and it comes
  // back in the same "<error N>" form as a failed open.
  char text[256];
  DWORD size = sizeof text;
  s = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return s == ERROR_SUCCESS ? std::string(text) : "<error " + std::to_string(s) + ">";
}

// Reads raw bytes so a hive can be compared exactly before and after a refused call.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `work` in a child process and returns its exit status.
template <typename Work>
pid_t StartChild(Work work) {
  // The child ends through _exit with 0 when work returns true and 1 otherwise, so it runs no exit
  // handlers copied from the parent; the parent gets the pid at once while work runs alongside it.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(work() ? 0 : 1);
  return pid;
}

int WaitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, so asserting 0 catches a crash as well as a false result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test constructs its own TempSystemRoot as root_ before its body and destroys it afterwards;
// the lock-file test also takes its path.
class RegistryStoreTest : public ::testing::Test {
 protected:
  platform::win::testing::TempSystemRoot root_;
};

// Both processes write 20 names of their own at once. If either wrote the hive from an outdated
// copy, some of the other's names would be missing when all 40 are read back.
TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 20;
  auto writer = [](const char* who) {
    for (int i = 0; i < kWrites; ++i) {
      if (Write(std::string(who) + std::to_string(i), who) != ERROR_SUCCESS) return false;
    }
    return true;
  };
  pid_t child = StartChild([&] { return writer("child"); });
  EXPECT_TRUE(writer("parent"));
  // The reads wait for the child to finish, so every one of its writes is already in the hive.
  ASSERT_EQ(WaitChild(child), 0);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(Read("child" + std::to_string(i)), "child");
    EXPECT_EQ(Read("parent" + std::to_string(i)), "parent");
  }
}

TEST_F(RegistryStoreTest, AnotherProcessesWriteIsSeenAtOnce) {
  ASSERT_EQ(Write("Current Project", "first"), ERROR_SUCCESS);
  ASSERT_EQ(Read("Current Project"), "first");  // now cached
  // The child writes and exits before the parent reads again, so the parent's second Read has to
  // notice the changed hive instead of answering with the value it has cached.
  ASSERT_EQ(WaitChild(StartChild([] { return Write("Current Project", "second") == ERROR_SUCCESS; })), 0);
  EXPECT_EQ(Read("Current Project"), "second");
}

TEST_F(RegistryStoreTest, HiveCutInHalfIsReportedAndNeverWrittenOver) {
  ASSERT_EQ(Write("Granule Size", "15"), ERROR_SUCCESS);
  ASSERT_EQ(Write("Project List", "a long list of projects to make the file longer"), ERROR_SUCCESS);
  const std::string path = HivePath(Root::kCurrentUser);
  const std::string whole = FileText(path);
  // Half the byte length of a hive holding two values. The next check makes sure the cut does not
  // fall on a line end, so the file ends in a broken line rather than being a shorter valid hive.
  const std::string half = whole.substr(0, whole.size() / 2);
  ASSERT_NE(half.back(), '\n');  // the cut falls inside a line
  // The temporary stream truncates, writes and closes within this statement, so the half file is
  // on disk before the next call.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << half;

  std::vector<std::string> complaints;
  SetDiagnosticSink([&](const std::string& line) { complaints.push_back(line); });
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_BADDB);
  EXPECT_EQ(Write("Granule Size", "30"), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software"), ERROR_BADDB);
  SetDiagnosticSink(nullptr);

  // None of the three failed calls repaired or rewrote the truncated bytes.
  EXPECT_EQ(FileText(path), half);
  ASSERT_EQ(complaints.size(), 1u);  // once per damaged version, not per call
  EXPECT_NE(complaints[0].find(path), std::string::npos);
  EXPECT_NE(complaints[0].find("cut short"), std::string::npos);
  // The other hive is unaffected.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// What stands at a hive's place instead of the user's own file is refused
// with the path and the reason, at once and never written over: nothing
// blocks on a FIFO, reads /dev/zero without end, or follows a link.
TEST_F(RegistryStoreTest, AHiveThatIsNotTheUsersRegularFileIsRefusedWithTheReason) {
  const std::string path = HivePath(Root::kCurrentUser);
  ASSERT_EQ(Write("Granule Size", "15"), ERROR_SUCCESS);
  // Each case plants something at the hive's path and gives the text expected right after the path
  // in its single complaint.
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", [&] { testing_support::PlantHostileInput(testing_support::HostileInput::kFifo, path); },
       " is a FIFO, not a regular file"},
      {"link to a FIFO", [&] { testing_support::PlantHostileInput(testing_support::HostileInput::kLinkToFifo, path); },
       " is a symbolic link"},
      {"folder", [&] { testing_support::PlantHostileInput(testing_support::HostileInput::kFolder, path); },
       ": Is a directory"},
      {"link to /dev/zero",
       [&] { testing_support::PlantHostileInput(testing_support::HostileInput::kLinkToDevZero, path); },
       " is a symbolic link"},
      {"dangling link",
       [&] {
         // remove_all clears whatever an earlier case left there, whether file, folder or link;
         // the link's target does not exist, so it points nowhere.
         std::filesystem::remove_all(path);
         std::filesystem::create_symlink(path + ".missing", path);
       },
       " is a symbolic link"},
      {"another user's file",
       [&] {
         std::filesystem::remove_all(path);
         std::ofstream(path) << "Windows Registry Editor Version 5.00\n";
         // ASSERT_EQ inside the lambda returns only from the lambda, so a failed chown is recorded
         // and the case still runs.
         ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
       },
       " belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ownership case needs effective uid 0 to chown, so it is skipped otherwise.
    if (std::string(c.name) == "another user's file" && ::geteuid() != 0) continue;  // needs root
    c.plant();
    std::vector<std::string> complaints;
    SetDiagnosticSink([&](const std::string& line) { complaints.push_back(line); });
    // Two reads and a write all fail, yet exactly one complaint is expected: the refusal is
    // reported once for each planted thing, not at every call.
    EXPECT_EQ(Read("Granule Size"), "<error " + std::to_string(ERROR_ACCESS_DENIED) + ">");
    EXPECT_EQ(Read("Granule Size"), "<error " + std::to_string(ERROR_ACCESS_DENIED) + ">");
    EXPECT_NE(Write("Granule Size", "30"), ERROR_SUCCESS);
    SetDiagnosticSink(nullptr);
    ASSERT_EQ(complaints.size(), 1u);  // once, not at every call
    EXPECT_NE(complaints[0].find(path + c.reason), std::string::npos) << complaints[0];
  }
  // Leaves nothing planted at the hive's path once the cases are done.
  std::filesystem::remove_all(path);
}

// A hand-edited hive is read as far as Windows' own limits go: a key name
// over 255 characters or a key more than 512 levels deep marks the hive
// damaged at its line, and the file stays as it was. A UTF-16 file (what the
// registry editor exports) is named as such.
TEST_F(RegistryStoreTest, AHiveBeyondTheLimitsIsDamagedAtItsLine) {
  // deep(2) gives HKEY_CURRENT_USER\k\k; 512 is the deepest key allowed and 513 one past it.
  auto deep = [](int levels) {
    std::string key = "HKEY_CURRENT_USER";
    for (int i = 0; i < levels; ++i) key += "\\k";
    return key;
  };
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  // says is empty where the hive is within the limits and the write must succeed. The UTF-16 text
  // is given an explicit length of 8 so its embedded NUL bytes are kept.
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {header + "[" + deep(512) + "]\n\"v\"=\"1\"\n", ""},
      {header + "[" + deep(513) + "]\n", " line 3: the key is more than 512 levels deep"},
      {header + "[HKEY_CURRENT_USER\\" + std::string(255, 'n') + "]\n", ""},
      {header + "\n[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\n",
       " line 4: a key name is longer than 255 characters"},
      {std::string("\xFF\xFEW\0i\0n\0", 8), ": the file is UTF-16 text"},
  };
  const std::string path = HivePath(Root::kCurrentUser);
  // The hive file is written directly here, before any registry call, so its folder is made first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    std::vector<std::string> complaints;
    SetDiagnosticSink([&](const std::string& line) { complaints.push_back(line); });
    const LSTATUS written = Write("Granule Size", "15");
    SetDiagnosticSink(nullptr);
    // A hive within the limits is only checked to accept the write; its file is expected to
    // change.
    if (c.says.empty()) {
      EXPECT_EQ(written, ERROR_SUCCESS);
      continue;
    }
    EXPECT_EQ(written, ERROR_BADDB);
    // A refused write leaves the file exactly as the case wrote it.
    EXPECT_EQ(FileText(path), c.text);
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find(path + c.says), std::string::npos) << complaints[0];
  }
  // The registry functions keep to the same limits.
  std::filesystem::remove(path);
  HKEY key = nullptr;
  // substr(18) drops the 17 letters of HKEY_CURRENT_USER and the backslash after them, leaving a
  // 513-level subkey path that creation must reject.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, deep(513).substr(18).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_BAD_PATHNAME);
}

// The registry's folder and the hive's lock file are the user's alone: an
// open folder is closed to others, and a link planted at the lock file is
// refused rather than written through.
TEST_F(RegistryStoreTest, TheRegistryFolderAndLockAreTheUsersAlone) {
  const std::filesystem::path folder = std::filesystem::path(HivePath(Root::kCurrentUser)).parent_path();
  std::filesystem::create_directories(folder);
  // The folder is opened to everyone before the first write, and that write must narrow it to
  // 0700. Standard error is captured only to keep any notice off the test output.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Write("Granule Size", "15"), ERROR_SUCCESS);
  ::testing::internal::GetCapturedStderr();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::string lock = HivePath(Root::kCurrentUser) + ".lock";
  // Puts a link at the lock's path pointing to a file; ExpectUntouched later checks that this file
  // was not written through the link.
  testing_support::PlantedPath planted(testing_support::Planted::kLinkToFile, lock, root_.path().string());
  std::vector<std::string> complaints;
  SetDiagnosticSink([&](const std::string& line) { complaints.push_back(line); });
  EXPECT_EQ(Write("Granule Size", "30"), ERROR_CANTWRITE);
  SetDiagnosticSink(nullptr);
  planted.ExpectUntouched();
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_NE(complaints[0].find(lock + " is a symbolic link"), std::string::npos) << complaints[0];
  // The refused write left the earlier value readable.
  EXPECT_EQ(Read("Granule Size"), "15");
}

class RegistryWriteFailsTest : public RegistryStoreTest {
 protected:
  // Clears any injected fault, so a test that stops at a failed assertion does not leave the next
  // test's writes failing.
  ~RegistryWriteFailsTest() override { SetWriteFault(WriteFault::kNone); }
};

TEST_F(RegistryWriteFailsTest, FailedWriteLeavesTheHiveAsItWas) {
  // The write is made to fail while the new file is written and again just before the rename; in
  // both cases the value and bytes from before must remain.
  for (WriteFault fault : {WriteFault::kWritingNewFile, WriteFault::kBeforeRename}) {
    SCOPED_TRACE(static_cast<int>(fault));
    ASSERT_EQ(Write("Granule Size", "15"), ERROR_SUCCESS);
    const std::string before = FileText(HivePath(Root::kCurrentUser));
    // An empty sink swallows the failed write's complaint; how many there are is not checked here.
    SetDiagnosticSink([](const std::string&) {});
    SetWriteFault(fault);
    EXPECT_EQ(Write("Granule Size", "30"), ERROR_CANTWRITE);
    SetWriteFault(WriteFault::kNone);
    SetDiagnosticSink(nullptr);
    EXPECT_EQ(Read("Granule Size"), "15");
    EXPECT_EQ(FileText(HivePath(Root::kCurrentUser)), before);
    // Nothing is left beside the hives but the hives and their locks.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(HivePath(Root::kCurrentUser)).parent_path())) {
      // Only .reg and .lock entries may remain; anything else left by the aborted write fails the
      // check.
      const std::string ext = entry.path().extension().string();
      EXPECT_TRUE(ext == ".reg" || ext == ".lock") << entry.path();
    }
  }
}

}  // namespace
}  // namespace platform::win::registry
