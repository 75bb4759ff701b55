#include "platform/win/write_faults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"
#include "platform/win/writable_file.h"
#include "tests/platform_win/temp_system_root.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

// A check that notes every step asked and fails those of one kind and
// member with `error`.
class RefusingCheck {
 public:
  RefusingCheck(std::string kind, std::string member, int error)
      : kind_(std::move(kind)), member_(std::move(member)), error_(error) {
    SetWriteCheck([this](std::string_view kind, std::string_view member) {
      asked_.push_back(std::string(kind) + " " + std::string(member));
      WriteCheckAnswer answer;
      if (kind == kind_ && member == member_) answer.error = error_;
      return answer;
    });
  }
  ~RefusingCheck() { SetWriteCheck(nullptr); }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::string kind_, member_;
  int error_;
  std::vector<std::string> asked_;
};

class WriteFaultsTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (root_.path() / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  testing::TempSystemRoot root_;
};

// Each step of a file's write fails as the disk would, with the errno
// given, and leaves nothing half done behind: no file made by a refused
// open, nothing written by a refused write, the target of a refused
// rename as it was; a refused close still lets go of the file.
TEST_F(WriteFaultsTest, EachStepOfAFileWriteFailsWithTheErrnoGiven) {
  const std::string target = Path("target.out");
  std::ofstream(target) << "before";
  struct Case {
    const char* member;
    int error;
  };
  for (const Case& c : {Case{"Open", ENOSPC}, Case{"Write", ENOSPC}, Case{"Sync", EIO}, Case{"Close", EIO},
                        Case{"Rename", ENOSPC}}) {
    SCOPED_TRACE(c.member);
    RefusingCheck check("File", c.member, c.error);
    WritableFile file;
    std::string why;
    errno = 0;
    const bool done = file.CreateTemporary(root_.path().string(), ".new-", NewFileMode::kOwnerOnly, &why) &&
                      file.WriteAll("after") && file.Sync() && file.Close() && ReplaceFile(file.Path(), target, &why);
    EXPECT_FALSE(done);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(Read(target), "before");
    if (std::string(c.member) == "Close") {
      EXPECT_FALSE(file.IsOpen());
    } else if (std::string(c.member) == "Open") {
      EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
      EXPECT_EQ(std::distance(fs::directory_iterator(root_.path()), fs::directory_iterator()), 1);
    } else if (std::string(c.member) == "Write") {
      EXPECT_EQ(Read(file.Path()), "");
    }
    const std::string asked = check.asked().back();
    EXPECT_EQ(asked, std::string("File ") + c.member);
    std::error_code ignored;
    if (!file.Path().empty()) fs::remove(file.Path(), ignored);
  }
}

// What the check holds is let go once the step is done: a rule that ends
// the process there ends it after the write, not before.
TEST_F(WriteFaultsTest, WhatTheCheckHoldsIsLetGoAfterTheStep) {
  WritableFile file;
  std::string why;
  ASSERT_TRUE(file.Open(Path("log.out"), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why)) << why;
  std::string written_when_let_go = "(held still)";
  SetWriteCheck([&](std::string_view, std::string_view) {
    WriteCheckAnswer answer;
    answer.held = std::shared_ptr<void>(nullptr, [&](void*) { written_when_let_go = Read(Path("log.out")); });
    return answer;
  });
  EXPECT_TRUE(file.WriteOnce("one line\n"));
  SetWriteCheck(nullptr);
  EXPECT_EQ(written_when_let_go, "one line\n");
}

// The registry's own writes are of kind Hive, whichever step fails: the
// value is not stored, the hive is left as it was and no new hive file
// stays beside it.
TEST_F(WriteFaultsTest, TheHiveIsWrittenAsItsOwnKindAndAFailedStepLeavesItAsItWas) {
  registry::SetDiagnosticSink([](const std::string&) {});
  auto set = [](const char* text) {
    HKEY key = nullptr;
    LSTATUS s = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr);
    if (s == ERROR_SUCCESS) {
      s = RegSetValueExA(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
      RegCloseKey(key);
    }
    return s;
  };
  ASSERT_EQ(set("before"), ERROR_SUCCESS);
  const std::string hive = registry::HivePath(registry::Root::kCurrentUser);
  const std::string before = Read(hive);
  for (const char* member : {"Open", "Write", "Sync", "Close", "Rename"}) {
    SCOPED_TRACE(member);
    RefusingCheck check("Hive", member, ENOSPC);
    EXPECT_EQ(set("after"), ERROR_CANTWRITE);
    EXPECT_EQ(Read(hive), before);
    for (const std::string& asked : check.asked()) EXPECT_EQ(asked.substr(0, 5), "Hive ") << asked;
    for (const auto& entry : fs::directory_iterator(fs::path(hive).parent_path())) {
      const std::string ext = entry.path().extension().string();
      EXPECT_TRUE(ext == ".reg" || ext == ".lock") << entry.path();
    }
  }
  registry::SetDiagnosticSink(nullptr);
}

// Steps asked on another thread than the check's, or where the writer says
// they are not the system's, go ahead unasked.
TEST_F(WriteFaultsTest, StepsOfOtherThreadsAndOfTheProgramsOwnBookkeepingGoAhead) {
  RefusingCheck check("File", "Open", ENOSPC);
  auto open = [&](const std::string& name) {
    WritableFile file;
    std::string why;
    return file.Open(Path(name), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why);
  };
  bool opened_elsewhere = false;
  std::thread([&] { opened_elsewhere = open("other-thread.out"); }).join();
  EXPECT_TRUE(opened_elsewhere);
  {
    WriteKindScope not_swept(nullptr);
    EXPECT_TRUE(open("bookkeeping.out"));
  }
  EXPECT_FALSE(open("swept.out"));
  EXPECT_EQ(check.asked(), std::vector<std::string>{"File Open"});
}

// A process's check fails the steps of every thread, but the one that set a
// check of its own, which keeps asking its own.
TEST_F(WriteFaultsTest, AProcessCheckFailsStepsOfEveryThreadButOneWithItsOwnCheck) {
  auto open = [&](const std::string& name) {
    WritableFile file;
    std::string why;
    return file.Open(Path(name), WriteStart::kAppend, NewFileMode::kOwnerOnly, &why);
  };
  std::vector<std::string> process_asked;
  SetProcessWriteCheck([&](std::string_view kind, std::string_view member) {
    process_asked.push_back(std::string(kind) + " " + std::string(member));
    return WriteCheckAnswer{ENOSPC, nullptr};
  });
  bool opened_elsewhere = true;
  std::thread([&] { opened_elsewhere = open("other-thread.out"); }).join();
  EXPECT_FALSE(opened_elsewhere);
  EXPECT_FALSE(open("this-thread.out"));
  {
    RefusingCheck own("File", "Write", ENOSPC);
    EXPECT_TRUE(open("own-check.out"));
    EXPECT_EQ(own.asked(), (std::vector<std::string>{"File Open", "File Close"}));
  }
  SetProcessWriteCheck(nullptr);
  EXPECT_TRUE(open("no-check.out"));
  EXPECT_EQ(process_asked, (std::vector<std::string>{"File Open", "File Open"}));
}

}  // namespace
}  // namespace platform::win
