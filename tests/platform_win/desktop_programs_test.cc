// Process status and version information of simulated programs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

TEST(DesktopPrograms, ProcessStatusCases) {
  sim::TempDesktop desktop;
  // The cases show what the fields do: the first flag of 1300 makes opening fail with access
  // denied, the second flag of 1400 makes the path unreadable, the third flag of 1500 makes the
  // base name unreadable, and 1600 carries its own base name.
  sim::AddProcess({1200, "C:\\Program Files\\Office\\WINWORD.EXE", "", false, false, false});
  sim::AddProcess({1300, "C:\\Windows\\system32\\lsass.exe", "", true, false, false});
  sim::AddProcess({1400, "C:\\Apps\\odd.exe", "", false, true, false});
  sim::AddProcess({1500, "C:\\Apps\\odd.exe", "", false, false, true});
  sim::AddProcess({1600, "/opt/apps/firefox", "firefox.exe", false, false, false});
  struct Case {
    const char* name;
    DWORD pid;
    DWORD open_error;  // 0: opens
    const char* path;  // nullptr: unreadable
    const char* base;
  };
  const Case cases[] = {
      {"both names", 1200, 0, "C:\\Program Files\\Office\\WINWORD.EXE", "WINWORD.EXE"},
      {"cannot be opened", 1300, ERROR_ACCESS_DENIED, nullptr, nullptr},
      {"path unreadable", 1400, 0, nullptr, "odd.exe"},
      {"base name unreadable", 1500, 0, "C:\\Apps\\odd.exe", nullptr},
      {"base name of its own", 1600, 0, "/opt/apps/firefox", "firefox.exe"},
      {"no such process", 1700, ERROR_INVALID_PARAMETER, nullptr, nullptr},
      {"no process at all", 0, ERROR_INVALID_PARAMETER, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pid that exists but refuses gives ERROR_ACCESS_DENIED, while an unknown pid and pid 0 give
    // ERROR_INVALID_PARAMETER.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, c.pid);
    if (c.open_error != 0) {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(GetLastError(), c.open_error);
      continue;
    }
    ASSERT_NE(h, nullptr);
    char buf[1024];
    // The return is the number of characters copied, with no terminator; 0 marks an unreadable
    // path, and buf is then not checked.
    DWORD n = GetModuleFileNameEx(h, nullptr, buf, sizeof buf);
    EXPECT_EQ(n, c.path ? std::strlen(c.path) : 0u);
    if (c.path) {
      EXPECT_STREQ(buf, c.path);
    }
    // For 1200 and 1400 the base name is the part after the last backslash; 1600 has a slash path
    // and returns its own base name.
    n = GetModuleBaseName(h, nullptr, buf, sizeof buf);
    EXPECT_EQ(n, c.base ? std::strlen(c.base) : 0u);
    if (c.base) {
      EXPECT_STREQ(buf, c.base);
    }
    EXPECT_TRUE(CloseHandle(h));
  }
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 1200);
  char small[5];
  // Five bytes hold four characters and the terminator, so the return is 4, the copied count, not
  // the 11 of the full name.
  EXPECT_EQ(GetModuleBaseName(h, nullptr, small, sizeof small), 4u);
  EXPECT_STREQ(small, "WINW");
}

class VersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each table key is the hex of one translation pair joined, so the pair 0x0409, 0x04B0 names
    // table "040904B0".
    sim::VersionResource r;
    r.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    r.string_tables["040904B0"]["FileDescription"] = "Microsoft Word";
    r.string_tables["040704E4"]["ProductName"] = "Word";
    // An empty value is present, which differs from a name that is missing from its table.
    r.string_tables["040704E4"]["FileDescription"] = "";
    sim::SetVersionResource("C:\\Program Files\\Office\\WINWORD.EXE", r);
  }

  // The whole block of a path, as the tracker reads it.
  std::vector<char> Block(const char* path) {
    // dummy starts at 7 so the check below shows that GetFileVersionInfoSize writes 0 into it.
    DWORD dummy = 7;
    DWORD size = GetFileVersionInfoSize(path, &dummy);
    EXPECT_EQ(dummy, 0u);
    std::vector<char> block(size + 1);
    // A size of 0 or a failed read clears the block, so an empty result means no block could be
    // read.
    if (size == 0 || !GetFileVersionInfo(path, 0, size, block.data())) block.clear();
    return block;
  }

  sim::TempDesktop desktop_;
};

TEST_F(VersionTest, StringLookupIgnoresCase) {
  std::vector<char> block = Block("c:\\program files\\office\\winword.exe");
  ASSERT_FALSE(block.empty()) << "the file path compares without case";
  struct Case {
    const char* query;
    const char* value;  // nullptr: not found
  };
  // The table key and the value name both compare without case; a key of neither table, a name
  // absent from its table, a bare table path and the root all fail.
  const Case cases[] = {
      {"\\StringFileInfo\\040904b0\\FileDescription", "Microsoft Word"},
      {"\\stringfileinfo\\040904B0\\filedescription", "Microsoft Word"},
      {"\\StringFileInfo\\040704e4\\ProductName", "Word"},
      {"\\StringFileInfo\\040704e4\\FileDescription", ""},
      {"\\StringFileInfo\\040904e4\\FileDescription", nullptr},
      {"\\StringFileInfo\\040904b0\\ProductName", nullptr},
      {"\\StringFileInfo\\040904b0", nullptr},
      {"\\", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    LPVOID value = nullptr;
    UINT len = 0;
    BOOL found = VerQueryValue(block.data(), c.query, &value, &len);
    EXPECT_EQ(found != FALSE, c.value != nullptr);
    if (found && c.value) {
      EXPECT_STREQ(static_cast<const char*>(value), c.value);
      // len counts the terminator, so "Word" gives 5.
      EXPECT_EQ(len, std::strlen(c.value) + 1);
    }
  }
}

TEST_F(VersionTest, TranslationTableInOrder) {
  std::vector<char> block = Block("C:\\Program Files\\Office\\WINWORD.EXE");
  LPVOID value = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &len));
  // Eight bytes are two pairs of two-byte WORDs, in the order they were given.
  ASSERT_EQ(len, 8u);
  const WORD* pairs = static_cast<const WORD*>(value);
  EXPECT_EQ(pairs[0], 0x0409);
  EXPECT_EQ(pairs[1], 0x04B0);
  EXPECT_EQ(pairs[2], 0x0407);
  EXPECT_EQ(pairs[3], 0x04E4);
}

TEST_F(VersionTest, MissingResourceAndShortBuffer) {
  DWORD dummy;
  // A path with no registered resource gives size 0 and ERROR_RESOURCE_TYPE_NOT_FOUND.
  EXPECT_EQ(GetFileVersionInfoSize("C:\\Tools\\MyApp.EXE", &dummy), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  DWORD size = GetFileVersionInfoSize("C:\\Program Files\\Office\\WINWORD.EXE", &dummy);
  std::vector<char> block(size);
  // A buffer one byte shorter than the reported size is refused.
  EXPECT_FALSE(GetFileVersionInfo("C:\\Program Files\\Office\\WINWORD.EXE", 0, size - 1, block.data()));
  const char junk[64] = "not a version block";
  LPVOID value;
  UINT len;
  // A buffer that did not come from GetFileVersionInfo is not read as a block.
  EXPECT_FALSE(VerQueryValue(junk, "\\VarFileInfo\\Translation", &value, &len));
}

}  // namespace
