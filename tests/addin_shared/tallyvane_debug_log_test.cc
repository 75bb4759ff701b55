#include "addin-shared/tallyvane_debug_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/support/planted_path.h"

namespace {

class DebugLogTest : public AddInEnvironment {
 protected:
  DebugLogTest() {
    utils_.Initialize(nullptr, "Tallyvane", "12.0.4518.1014");
    log_.Initialize(&utils_, "2.1", "WorkLogTrace1.out", "WorkLogTrace2.out", 0);
  }

  std::string Current() { return ReadFile(DataFile("WorkLogTrace1.out")); }
  std::string Previous() { return ReadFile(DataFile("WorkLogTrace2.out")); }
  static std::string Line(const std::string& rest) {
    return std::to_string(CurrentThreadId()) + " 1/5/2009 2:30:00 PM: " + rest + "\r\n";
  }

  TallyvaneCommonUtils utils_;
  TallyvaneDebugLog log_;
};

const char kHeader[] = "Tallyvane Version: 2.1\r\n\r\n";

TEST_F(DebugLogTest, NewFileGetsTheHeaderThenOneLinePerEntry) {
  log_.Start();
  log_.Out("TLUtils", "Install folder: C:\\x");
  log_.Out("TLMain", "");  // an empty text still ends in the tag and a space
  EXPECT_EQ(Current(), kHeader +
                           Line("TLDebugLog TRACE SESSION START tallyvane_debug_log.cc (add-in trace log)") +
                           Line("TLUtils Install folder: C:\\x") + Line("TLMain "));
  log_.FlushIt();  // nothing pending: still one empty line
  EXPECT_EQ(Current().substr(Current().size() - 2), "\r\n");
  EXPECT_TRUE(Previous().empty());
}

TEST_F(DebugLogTest, AlternatesOnlyAboveTheSizeLimit) {
  enum Beside { kNone, kFile, kFolder };
  struct Case {
    size_t size;
    Beside previous;
    bool rotated;
  } cases[] = {
      {300000, kNone, false},
      {300001, kNone, true},
      {300001, kFile, true},
      // The current file cannot be moved aside: it is appended to, never
      // replaced.
      {300001, kFolder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.previous);
    std::string old(c.size, 'x');
    WriteFile(DataFile("WorkLogTrace1.out"), old);
    std::filesystem::remove_all(DataFile("WorkLogTrace2.out"));
    if (c.previous == kFile) WriteFile(DataFile("WorkLogTrace2.out"), "older");
    if (c.previous == kFolder) std::filesystem::create_directory(DataFile("WorkLogTrace2.out"));
    // A session of its own: a session measures the file once, when it
    // opens it.
    TallyvaneDebugLog log;
    log.Initialize(&utils_, "2.1", "WorkLogTrace1.out", "WorkLogTrace2.out", 0);
    log.Out("T", "next");
    if (c.rotated) {
      EXPECT_EQ(Previous(), old);
      EXPECT_EQ(Current(), kHeader + Line("T next"));
    } else {
      EXPECT_EQ(Current(), old + Line("T next"));
      EXPECT_EQ(std::filesystem::exists(DataFile("WorkLogTrace2.out")), c.previous == kFolder);
    }
  }
}

TEST_F(DebugLogTest, BufferedLinesWaitUntilTheBufferIsLongerThanTheLimit) {
  log_.SetBufferedTrace(true);
  EXPECT_EQ(log_.mFlushLength, 2500);
  const std::string one = Line("T " + std::string(100, 'a'));
  const size_t line_length = one.size() - 2;  // without its CR LF
  // Lines joined by CR LF: n lines are n * line_length + 2 * (n - 1) long.
  size_t n = 0;
  while ((n + 1) * line_length + 2 * n <= 2500) {
    log_.Out("T", std::string(100, 'a'));
    ++n;
  }
  EXPECT_FALSE(std::filesystem::exists(DataFile("WorkLogTrace1.out")));
  log_.Out("T", std::string(100, 'a'));  // now longer than 2500: one block
  std::string block;
  for (size_t i = 0; i <= n; ++i) block += one;
  EXPECT_EQ(Current(), kHeader + block);

  log_.Out("T", "tail");
  log_.Terminate();  // writes what is left, with the stop line
  EXPECT_EQ(Current(), kHeader + block + Line("T tail") + Line("TLDebugLog TRACE SESSION STOP"));
  log_.Out("T", "after terminate");  // dropped
  EXPECT_EQ(Current(), kHeader + block + Line("T tail") + Line("TLDebugLog TRACE SESSION STOP"));
}

// Whatever a traced text holds (a granule line with a NUL, a window title
// in another code page), each entry stays one line of text: control bytes
// and bytes that are not UTF-8 are escaped, UTF-8 and backslashes kept.
TEST_F(DebugLogTest, ControlBytesAndInvalidSequencesAreEscaped) {
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"load line: <slot>a</slot>", "load line: <slot>a</slot>"},
      {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 C:\\x", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 C:\\x"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"one\r\ntwo\tthree", "one\\r\\ntwo\\tthree"},
      {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
      {"next\xC2\x85line \xC2\x9B" "2J \xC2\xA0", "next\\xC2\\x85line \\xC2\\x9B2J \xC2\xA0"},  // C1 controls; U+00A0 is none
      {"caf\xE9 caf\xE9", "caf\\xE9 caf\\xE9"},       // another code page
      {"\x80 lone continuation", "\\x80 lone continuation"},
      {"cut \xE6\x97", "cut \\xE6\\x97"},            // a sequence cut short at the end
      {"\xC0\xAF overlong", "\\xC0\\xAF overlong"},
      {"\xED\xA0\x80 surrogate", "\\xED\\xA0\\x80 surrogate"},
      {"\xF4\x90\x80\x80 beyond", "\\xF4\\x90\\x80\\x80 beyond"},
  };
  std::string expected = kHeader;
  for (const auto& c : cases) {
    log_.Out("T", c.text);
    expected += Line("T " + c.written);
  }
  log_.Out(std::string("T\0", 2), "tag");
  expected += Line("T\\x00 tag");
  EXPECT_EQ(Current(), expected);
}

TEST_F(DebugLogTest, ASessionCountsWhatItWritesAndRotatesWhereTheFileWouldHavePassedTheLimit) {
  const std::string first = Line("T first");
  // The first line brings the file to exactly the limit (appended to next)
  // or a byte past it (rotated before the next line).
  for (size_t past : {0u, 1u}) {
    SCOPED_TRACE(past);
    std::filesystem::remove(DataFile("WorkLogTrace2.out"));
    const std::string old(300000 - first.size() + past, 'x');
    WriteFile(DataFile("WorkLogTrace1.out"), old);
    TallyvaneDebugLog log;
    log.Initialize(&utils_, "2.1", "WorkLogTrace1.out", "WorkLogTrace2.out", 0);
    log.Out("T", "first");
    log.Out("T", "next");
    if (past == 0) {
      EXPECT_EQ(Current(), old + first + Line("T next"));
      EXPECT_FALSE(std::filesystem::exists(DataFile("WorkLogTrace2.out")));
    } else {
      EXPECT_EQ(Previous(), old + first);
      EXPECT_EQ(Current(), kHeader + Line("T next"));
    }
  }
}

TEST_F(DebugLogTest, AFileReplacedDuringTheSessionIsTakenUpAtTheLimit) {
  log_.Out("T", "a");
  std::filesystem::rename(DataFile("WorkLogTrace1.out"), DataFile("moved.out"));
  WriteFile(DataFile("WorkLogTrace1.out"), "fresh\r\n");
  // Until the limit the open file is written; past it the path counts
  // again, and the file now there is small enough to go on with.
  log_.Out("T", std::string(300000, 'b'));
  log_.Out("T", "c");
  EXPECT_EQ(ReadFile(DataFile("moved.out")), kHeader + Line("T a") + Line("T " + std::string(300000, 'b')));
  EXPECT_EQ(Current(), "fresh\r\n" + Line("T c"));
  EXPECT_FALSE(std::filesystem::exists(DataFile("WorkLogTrace2.out")));
}

// The data folder removed while Outlook runs: the first line of a later
// second makes it again, owner-only, with a new current file, instead of
// the rest of the session going to the removed one.
TEST_F(DebugLogTest, AFolderRemovedDuringTheSessionIsMadeAgainAtTheNextSecond) {
  namespace fs = std::filesystem;
  log_.Out("T", "a");
  fs::remove_all(DataFile(""));
  SetNow(2009, 1, 5, 14, 30, 1);
  log_.Out("T", "b");
  log_.Out("T", "c");
  const std::string later = std::to_string(CurrentThreadId()) + " 1/5/2009 2:30:01 PM: T ";
  EXPECT_EQ(Current(), kHeader + later + "b\r\n" + later + "c\r\n");
  EXPECT_EQ(fs::status(DataFile("")).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A block the system refuses (a full disk; here the process's file size
// limit) is dropped and told once on standard error, since the log cannot
// tell it of itself; the session goes on.
TEST_F(DebugLogTest, ABlockThatCannotBeWrittenIsToldOnce) {
  // Longer than what standard error is captured into, which meets the
  // limit too.
  log_.Out("T", std::string(4000, 'a'));
  const std::string before = Current();
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  struct rlimit full = limit;
  full.rlim_cur = before.size();
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  ::testing::internal::CaptureStderr();
  log_.Out("T", "b");
  log_.Out("T", "c");
  const std::string told = ::testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(told, "Tallyvane: the debug log cannot be written: " + DataFile("WorkLogTrace1.out") + ": " +
                      std::strerror(EFBIG) + "\n");
  EXPECT_EQ(Current(), before);
  log_.Out("T", "d");
  EXPECT_EQ(Current(), before + Line("T d"));
}

TEST_F(DebugLogTest, ASessionWritesTheSameBytesAsBefore) {
  // The whole of a session, as the log wrote it when it opened the file
  // for every line; "<thread>" stands for the thread id.
  log_.Start();
  log_.Out("TLUtils", "Install folder: C:\\Program Files\\Tallyvane");
  log_.Out("TLMain", "");
  log_.SetBufferedTrace(true);
  for (int i = 0; i < 40; ++i) log_.Out("SyncData", "line " + std::to_string(i) + " " + std::string(60, 'g'));
  log_.SetBufferedTrace(false);
  log_.FlushIt();
  log_.FlushIt();
  SetNow(2009, 1, 5, 14, 31, 5);
  log_.Out("TLMain", "after the import");
  log_.Terminate();
  std::string expected = ReadFile(std::string(TV_SOURCE_DIR) + "/tests/fixtures/debuglog/session.out");
  const std::string thread = std::to_string(CurrentThreadId());
  for (size_t at = expected.find("<thread>"); at != std::string::npos; at = expected.find("<thread>", at)) {
    expected.replace(at, 8, thread);
  }
  EXPECT_EQ(Current(), expected);
}

TEST_F(DebugLogTest, APlantedLinkOrFifoIsNeverWrittenAndTheSessionGoesOn) {
  // Each add-in's log says whose it is.
  const std::pair<const char*, const char*> logs[] = {{"WorkLogTrace1.out", "Tallyvane"},
                                                      {"MailsnapLog1.out", "Mailsnap"}};
  for (const auto& [name, owner] : logs) {
    for (auto planted : testing_support::kEveryPlanted) {
      SCOPED_TRACE(name);
      testing_support::PlantedPath place(planted, DataFile(name), Temp());
      ::testing::internal::CaptureStderr();
      TallyvaneDebugLog log;
      log.Initialize(&utils_, "2.1", name, "previous.out", 0, owner);
      log.Start();
      log.Out("T", "window title of the user's");
      log.Terminate();
      const std::string told = ::testing::internal::GetCapturedStderr();
      place.ExpectUntouched();
      // The refusal is told once a process, at the first session that
      // meets it: the lost log must not go unnoticed.
      const std::string reason =
          planted == testing_support::Planted::kFifo ? " is not a regular file" : " is a symbolic link";
      if (planted != testing_support::Planted::kDanglingLink) {
        EXPECT_EQ(told, std::string(owner) + ": the debug log cannot be written: " + DataFile(name) + reason + "\n");
      }
    }
  }
}

TEST_F(DebugLogTest, TheLogIsTheOwnersOnly) {
  log_.Out("T", "x");
  log_.Out("T", std::string(300001, 'r'));
  log_.Out("T", "y");  // rotated: a new current file
  for (const char* name : {"WorkLogTrace1.out", "WorkLogTrace2.out"}) {
    EXPECT_EQ(std::filesystem::status(DataFile(name)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << name;
  }
}

TEST_F(DebugLogTest, TheMailCaptureLogUsesItsOwnFiles) {
  TallyvaneDebugLog mail_log;
  mail_log.Initialize(&utils_, "1.2.5", "MailsnapLog1.out", "MailsnapLog2.out");
  mail_log.Out("Mailsnap", "started");
  EXPECT_EQ(ReadFile(DataFile("MailsnapLog1.out")),
            "Tallyvane Version: 1.2.5\r\n\r\n" + Line("Mailsnap started"));
}

}  // namespace
