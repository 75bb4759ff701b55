#include "addin-shared/tallyvane_debug_log.h"

#include <gtest/gtest.h>

#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "tests/addin_shared/add_in_environment.h"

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
    log_.Out("T", "next");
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

TEST_F(DebugLogTest, TheMailCaptureLogUsesItsOwnFiles) {
  TallyvaneDebugLog mail_log;
  mail_log.Initialize(&utils_, "1.2.5", "MailsnapLog1.out", "MailsnapLog2.out");
  mail_log.Out("Mailsnap", "started");
  EXPECT_EQ(ReadFile(DataFile("MailsnapLog1.out")),
            "Tallyvane Version: 1.2.5\r\n\r\n" + Line("Mailsnap started"));
}

}  // namespace
