// The real tlwatch against a temporary system root, in time moved by the
// test through a shared clock file.
#include <gtest/gtest.h>

#include "common/slot.h"
#include "platform/win/clock.h"
#include "platform/win/sim/settle.h"
#include "tlwatch_process.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

constexpr char kTrayClass[] = "TallyvaneSysTrayIcon";
constexpr char kTrayTitle[] = "Tallyvane Activity Tracker";
constexpr int kWaitMs = 10000;

class TlwatchTest : public TrackerTest {
 protected:
  TlwatchTest() {
    clk::WriteClockFile(desktop_.ClockFile(), utc(2010, 6, 22, 9, 0, 10) * 1000000);
    clk::UseFile(desktop_.ClockFile());
    word_ = addProgramWindow(500, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    notepad_ = addProgramWindow(501, "C:\\Windows\\notepad.exe", "Notepad", "todo.txt - Notepad");
    sim::SetForeground(word_);
  }
  ~TlwatchTest() override {
    for (pid_t pid : started_) waitForExit(pid, 1);
  }

  // Starts tlwatch and waits for its tray window.
  pid_t start(const std::vector<std::string>& args = {}) {
    const pid_t pid = startTlwatch(desktop_.ClockFile(), args);
    started_.push_back(pid);
    return pid;
  }
  static HWND trayWindow() { return sim::WaitForWindow(kTrayClass, kTrayTitle, kWaitMs); }

  // Moves the shared clock on, one second at a time, each second handled.
  static void advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clk::Advance(1000000);
      sim::WaitForIdle(clk::NowMicros(), kWaitMs);
    }
  }

  static std::vector<std::string> slotTimes(const std::string& day) {
    std::vector<std::string> times;
    for (const std::string& line : linesOf("tracker_slots" + day + ".out")) {
      const Slot slot(line);
      times.push_back(std::to_string(slot.getStartTime()) + "-" + std::to_string(slot.getEndTime()));
    }
    return times;
  }

  HWND word_ = nullptr;
  HWND notepad_ = nullptr;
  std::vector<pid_t> started_;
};

TEST_F(TlwatchTest, ShortScenarioWritesItsSlotLines) {
  const pid_t pid = start();
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::NowMicros(), kWaitMs);
  advance(4);
  sim::SetForeground(notepad_);
  advance(3);
  PostMessage(tray, WM_DESTROY, 0, 0);  // what a newer copy sends: the pending slot is written
  EXPECT_EQ(waitForExit(pid, kWaitMs), 0);
  const auto lines = linesOf("tracker_slots20100622.out");
  ASSERT_EQ(lines.size(), 2u);
  const Slot word(lines[0]);
  EXPECT_EQ(word.at("AppType"), "2");
  EXPECT_EQ(word.at("WordDocName"), "Report.doc");
  EXPECT_EQ(Slot(lines[1]).at("AppType"), "8");
  EXPECT_EQ(slotTimes("20100622"), (std::vector<std::string>{"32410-32414", "32414-32417"}));
  EXPECT_EQ(linesOf("tracker_granules20100622.out").at(0), "<header></header>");
}

TEST_F(TlwatchTest, SecondCopyClosesTheFirst) {
  const pid_t first = start();
  ASSERT_NE(trayWindow(), nullptr);
  const pid_t second = start();
  EXPECT_EQ(waitForExit(first, kWaitMs), 0);
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(second, kWaitMs), 0);
}

TEST_F(TlwatchTest, QuitOptionEndsARunningCopy) {
  const pid_t running = start();
  ASSERT_NE(trayWindow(), nullptr);
  const pid_t quit = start({"-q"});
  EXPECT_EQ(waitForExit(running, kWaitMs), 0);
  // "-q" waits six seconds of clock time before it ends.
  EXPECT_EQ(waitForExit(quit, kWaitMs, 20), 0);
  bool prodded = false;
  for (const sim::PostedMessage& post : sim::ForeignPosts()) {
    prodded = prodded || (post.message == WM_TIMECHANGE && post.hwnd == platform::win::NumberFromHandle(word_));
  }
  EXPECT_TRUE(prodded);
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, kTrayClass, kTrayTitle), nullptr);
}

TEST_F(TlwatchTest, ChangeOfDaySwitchesToTheNewDaysFile) {
  clk::Set(utc(2010, 6, 22, 23, 59, 55) * 1000000);
  const pid_t pid = start();
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::NowMicros(), kWaitMs);
  advance(8);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(slotTimes("20100622"), (std::vector<std::string>{"86395-86399"}));
  EXPECT_EQ(slotTimes("20100623"), (std::vector<std::string>{"0-3"}));
}

TEST_F(TlwatchTest, UnknownOptionShowsTheUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-h"}, 1}, {{"-x"}, 1}, {{"-v"}, 1}, {{"-k", "missing.keys"}, 1}, {{"-qx"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(waitForExit(start(c.args), kWaitMs), c.status);
  }
}

}  // namespace
}  // namespace tracker_test
