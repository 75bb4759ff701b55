// The real tlwatch against a temporary system root, in time moved by the
// test through a shared clock file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/slot.h"
#include "common/value_bound.h"
#include "platform/win/clock.h"
#include "platform/win/sim/settle.h"
#include "tlwatch_process.h"
#include "tracker_fixture.h"
#include "tests/support/planted_path.h"
#include "tests/support/second_user.h"
#include "tests/support/shell_quote.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

constexpr char kTrayClass[] = "TallyvaneSysTrayIcon";
constexpr char kTrayTitle[] = "Tallyvane Activity Tracker";
// Every wait below is for the very condition it checks; this bound only
// ends a wait on a tracker that hangs. A tracker under the sanitizers on a
// loaded machine takes tens of seconds for what takes one otherwise (ten
// megabytes of address read a second, and its exit), so the bound is far
// above that and below the test's own time limit.
constexpr int kWaitMs = 180000;

std::string contentsOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every case runs in a system root of the usual short path and in one of
// 200 characters, as deep as users' home and CI folders can be.
class TlwatchTest : public TrackerTest, public ::testing::WithParamInterface<size_t> {
 protected:
  TlwatchTest() : TrackerTest(GetParam()) {
    clk::WriteClockFile(desktop_.ClockFile(), utc(2010, 6, 22, 9, 0, 10) * 1000000);
    clk::UseFile(desktop_.ClockFile());
    word_ = addProgramWindow(500, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    notepad_ = addProgramWindow(501, "C:\\Windows\\notepad.exe", "Notepad", "todo.txt - Notepad");
    sim::SetForeground(word_);
  }
  ~TlwatchTest() override {
    for (pid_t pid : started_) {
      endGroup(pid);
      waitForExit(pid, 1);
    }
  }

  // Starts tlwatch (the built one, or `program`); wait for its tray window.
  pid_t start(const std::vector<std::string>& args = {}, const std::string& program = tlwatchPath(),
              const std::string& errorFile = "") {
    const pid_t pid = startTlwatch(desktop_.ClockFile(), args, program, errorFile);
    started_.push_back(pid);
    return pid;
  }
  static HWND trayWindow() { return sim::WaitForWindow(kTrayClass, kTrayTitle, kWaitMs); }

  // Moves the shared clock on, one second at a time, each second handled.
  static void advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clk::Advance(1000000);
      sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
    }
  }

  // `seconds` of the user typing, a second at a time, each handled.
  static void type(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      sim::Type(1);
      advance(1);
    }
  }

  // A copy started, `seconds` of typing, and the copy ended as a newer one
  // ends it.
  void runTyping(int seconds) {
    const pid_t pid = start();
    ASSERT_NE(trayWindow(), nullptr);
    sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
    type(seconds);
    PostMessage(trayWindow(), WM_DESTROY, 0, 0);
    ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  }

  // In a data folder without tracker files, a copy started at 23:54 of
  // 2010-06-22 with Word in front, typed on to 00:00:40.
  void startWordToJustPastMidnight(pid_t& pid) {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename().string().starts_with("tracker_")) std::filesystem::remove_all(entry.path());
    }
    sim::SetForeground(word_);
    clk::Set(utc(2010, 6, 22, 23, 54, 0) * 1000000);
    pid = start();
    ASSERT_NE(trayWindow(), nullptr);
    sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
    type(400);  // to 00:00:40
  }

  // The clock set back `setBack` seconds from 00:00:40 of 2010-06-23,
  // Notepad typed in for 3 seconds, and the copy killed.
  void setBackFromJustPastMidnightAndKill(pid_t pid, int setBack) {
    clk::Set((utc(2010, 6, 23, 0, 0, 40) - setBack) * 1000000);
    sim::SetForeground(notepad_);
    type(3);
    ::kill(pid, SIGKILL);
    waitForExit(pid, kWaitMs);
  }

  // The record lines of a granule file (no header) of granules ending at
  // or before `end` (seconds of the day): every line of a granule, a
  // continuation's too, ends where its granule ends.
  static std::vector<std::string> granulesEndingBy(const std::string& name, int64_t end) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(name)) {
      if (line == "<header></header>") continue;
      if (Slot(line).getEndTime() <= end) lines.push_back(line);
    }
    return lines;
  }

  // What the console granularizer makes of the day's slot file, in full.
  static std::string consoleGranules(const std::string& slotFile) {
    const std::string granularize = std::string(TV_BINARY_DIR) + "/granularize/granularize";
    const std::string command = testing_support::ShellQuoted(granularize) + " -o expected.out " +
                                testing_support::ShellQuoted(slotFile) + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return "expected.out";
  }

  // Whether `holds` comes true within kWaitMs of real time, looked at
  // every few milliseconds: for what the granularizer thread writes.
  template <typename Condition>
  static bool waitUntil(Condition holds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!holds()) {
      if (std::chrono::steady_clock::now() >= giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Types a second at a time until the granularizer's output has moved to
  // `granules` the `times`-th time, two minutes at most; false if it did not.
  static bool typeUntilOutputMovesTo(const std::string& granules, int times) {
    const std::string moved = "OUTPUT ROLLOVER: now outputting to " + granules;
    const auto moves = [&] {
      int seen = 0;
      for (const std::string& line : linesOf("trace1")) seen += line.ends_with(moved) ? 1 : 0;
      return seen;
    };
    for (int second = 0; second < 120; ++second) {
      type(1);
      if (moves() >= times) return true;
    }
    return false;
  }

  static std::vector<std::string> slotTimes(const std::string& day) {
    std::vector<std::string> times;
    for (const std::string& line : linesOf("tracker_slots" + day + ".out")) {
      const Slot slot(line);
      times.push_back(std::to_string(slot.getStartTime()) + "-" + std::to_string(slot.getEndTime()));
    }
    return times;
  }

  // A line of the crash's relaunch helper, which writes into the same trace
  // at its own pace: "Pausing...." when it starts, "Forcing relaunch" a
  // minute of clock time later.
  static std::regex relaunchLine(const std::string& message) {
    return std::regex(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) +\d+:\d+ +\[tracker\]::winExceptionCompletion +\d+ \* )" +
                      message);
  }

  // The clock time (seconds) of the first trace line of that form, waiting
  // for it up to kWaitMs of real time; -1 when it did not come.
  static int64_t waitForTraceLine(const std::regex& form) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    do {
      for (const std::string& line : linesOf("trace1")) {
        std::smatch match;
        if (std::regex_match(line, match, form)) return stampSeconds(match[1]);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < giveUp);
    return -1;
  }

  // Seconds since the epoch of a trace stamp "YYYY-MM-DD HH:MM:SS" (UTC here).
  static int64_t stampSeconds(const std::string& stamp) {
    const auto field = [&](size_t at, size_t length) { return std::stoi(stamp.substr(at, length)); };
    return utc(field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2));
  }

  // The crash filter's trace lines: the exception, two register lines and
  // the stack and code sections with their rows of 16 bytes, all of level 3,
  // stamped with the time of the lines written before them. Read once the
  // relaunch helper has written its first line, so the trace is complete.
  static void expectCrashInTrace() {
    const std::regex crashLine(R"((\d{4}-\d\d-\d\d \d\d:\d\d):\d\d +\d+:\d+ +\[winutils\]::winException +\d+ \* (.*))");
    const std::regex pausingLine = relaunchLine(R"(Pausing\.\.\.\.)");
    const std::regex rowForm("([0-9a-f]{8} ){3}[0-9a-f]{8}  .{16}");
    std::string lastStamp;  // minute of the last line before the crash
    std::vector<std::string> messages;
    int pausingLines = 0;
    for (const std::string& line : linesOf("trace1")) {
      std::smatch match;
      if (std::regex_match(line, pausingLine)) {
        ++pausingLines;
        EXPECT_FALSE(messages.empty()) << "the helper starts after the filter's lines";
        continue;
      }
      if (!std::regex_match(line, match, crashLine)) {
        ASSERT_EQ(line.find("winException"), std::string::npos) << line;
        if (messages.empty()) lastStamp = line.substr(0, 16);
        continue;
      }
      EXPECT_EQ(match[1].str(), lastStamp) << line;
      messages.push_back(match[2]);
    }
    EXPECT_EQ(pausingLines, 1);
    ASSERT_EQ(messages.size(), 1u + 2 + 1 + 64 + 1 + 4);
    EXPECT_EQ(messages[0].rfind("Uncaught W32 exception code <unknown>(e06d7363) flags/continuable 1 addr 0x", 0), 0u);
    EXPECT_EQ(messages[1].rfind("EAX=", 0), 0u);
    EXPECT_EQ(messages[2].rfind("EDI=", 0), 0u);
    EXPECT_EQ(messages[3], "Stack data length 1024");
    EXPECT_EQ(messages[68], "Code data up to IP length 64");
    for (size_t i = 0; i < messages.size(); ++i) {
      if (i < 4 || i == 68) continue;
      const std::string& row = messages[i];
      ASSERT_TRUE(std::regex_match(row, rowForm)) << row;
      for (int b = 0; b < 16; ++b) {  // the character column shows the same bytes
        const int byte = std::stoi(row.substr(b * 2 + b / 4, 2), nullptr, 16);
        EXPECT_EQ(row[37 + b], byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.') << row;
      }
    }
  }

  HWND word_ = nullptr;
  HWND notepad_ = nullptr;
  std::vector<pid_t> started_;
};

TEST_P(TlwatchTest, ShortScenarioWritesItsSlotLines) {
  const pid_t pid = start();
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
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

// A page whose address is ten megabytes: every line the tracker writes of
// it, slot and granule, holds the address cut to the bound and marked as
// cut, so a minute of it costs the disk no more than any other page.
TEST_P(TlwatchTest, AnAddressOfTenMegabytesIsWrittenCutToTheBound) {
  const std::string address = "https://example.com/?" + std::string(10 << 20, 'q');
  const std::string cut = address.substr(0, kValueBound - kValueCutMark.size()) + std::string(kValueCutMark);
  sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", false, "\"" + address + "\",\"Huge\",\"\""});
  sim::SetForeground(addProgramWindow(502, "C:\\Firefox\\firefox.exe", "MozillaUIWindowClass", "Huge - Mozilla Firefox"));
  setUserValue("Granule Size", "10");
  runTyping(12);  // to 09:00:22: the granule to 09:00:20 is over
  const std::vector<std::string> slots = linesOf("tracker_slots20100622.out");
  const std::vector<std::string> granules = granulesEndingBy("tracker_granules20100622.out", 32420);
  ASSERT_FALSE(slots.empty());
  ASSERT_FALSE(granules.empty());
  for (const std::vector<std::string>* lines : {&slots, &granules}) {
    for (const std::string& line : *lines) {
      EXPECT_LT(line.size(), 2 * kValueBound);
      EXPECT_EQ(Slot(line).at("URL"), cut);
    }
  }
}

TEST_P(TlwatchTest, SecondCopyClosesTheFirst) {
  const pid_t first = start();
  ASSERT_NE(trayWindow(), nullptr);
  const pid_t second = start();
  EXPECT_EQ(waitForExit(first, kWaitMs), 0);
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(second, kWaitMs), 0);
}

TEST_P(TlwatchTest, QuitOptionEndsARunningCopy) {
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

TEST_P(TlwatchTest, ChangeOfDaySwitchesToTheNewDaysFile) {
  clk::Set(utc(2010, 6, 22, 23, 59, 55) * 1000000);
  const pid_t pid = start();
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  advance(8);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(slotTimes("20100622"), (std::vector<std::string>{"86395-86399"}));
  EXPECT_EQ(slotTimes("20100623"), (std::vector<std::string>{"0-3"}));
}

// The clock set back ten minutes: sampling goes on every second from the
// earlier time, as the system's timers run on elapsed time. The slot
// pending at the set-back is written as sampled, and the next one starts at
// the new time, also in the same program: folded on, the pending slot would
// end before it starts and be dropped. The second the clock went back with
// is written at once, the seconds after it in a slot of their own.
TEST_P(TlwatchTest, ClockSetBackKeepsSampling) {
  const pid_t pid = start();
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  advance(20);
  clk::Set(utc(2010, 6, 22, 8, 50, 30) * 1000000);
  advance(5);
  sim::SetForeground(notepad_);
  advance(5);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(slotTimes("20100622"),
            (std::vector<std::string>{"32410-32430", "31830-31831", "31831-31835", "31835-31840"}));
}

// The clock set back half a minute on a granule's end, once that granule is
// written: the half minute sampled again folds into the granule in
// progress, as the start's rewrite of the day (the console granularizer
// here) folds it, although the tracker's pass after the granule was
// written begins with it. No granule is written twice for it.
TEST_P(TlwatchTest, HalfAMinuteSetBackOntoAWrittenGranuleWritesItOnce) {
  const std::string granules = "tracker_granules20100622.out";
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(290);  // to 09:05:00, the granule's end
  clk::Set(utc(2010, 6, 22, 9, 4, 30) * 1000000);
  sim::SetForeground(notepad_);
  type(15);  // past a pass's time, before the clock reaches 09:05 again
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (granulesEndingBy(granules, 32700).empty() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(granulesEndingBy(granules, 32700).empty()) << "no pass wrote the granule to 09:05";
  type(25);  // to 09:05:10
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);

  const std::vector<std::string> written = granulesEndingBy(granules, 32700);
  EXPECT_EQ(written, granulesEndingBy(consoleGranules("tracker_slots20100622.out"), 32700));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Slot(written[0]).at("AppType"), "2");
}

// At its end the tracker writes no granule whose period still runs: an
// import would take the unfinished one for the whole. The next start writes
// it whole from the slot file.
TEST_P(TlwatchTest, EndKeepsBackTheGranuleStillRunning) {
  const std::string granules = "tracker_granules20100622.out";
  pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(410);  // to 09:07:00, in the granule from 09:05
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_FALSE(granulesEndingBy(granules, 32700).empty());
  EXPECT_EQ(granulesEndingBy(granules, 86400), granulesEndingBy(granules, 32700));

  pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(250);  // to 09:11:10
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  const std::string expected = consoleGranules("tracker_slots20100622.out");
  EXPECT_EQ(granulesEndingBy(granules, 86400), granulesEndingBy(expected, 33000));
  EXPECT_NE(granulesEndingBy(expected, 33000), granulesEndingBy(expected, 32700));
}

// The granule kept back at the end of a day's last run is written by the
// next start, also when that start falls on a later day.
TEST_P(TlwatchTest, NextDaysStartCompletesTheDayBefore) {
  pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(410);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  const std::string granules = "tracker_granules20100622.out";
  ASSERT_EQ(granulesEndingBy(granules, 86400), granulesEndingBy(granules, 32700));

  clk::Set(utc(2010, 6, 23, 9, 0, 0) * 1000000);
  pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(contentsOf(granules), contentsOf(consoleGranules("tracker_slots20100622.out")));
}

// A copy ended on a day that a later day's files already follow (the clock
// was set back across midnight after them) keeps back its last granule too:
// a start days later writes it, beside the later day's.
TEST_P(TlwatchTest, StartDaysLaterCompletesEveryEarlierDay) {
  clk::Set(utc(2010, 6, 23, 0, 0, 10) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(120));  // to 00:02:10, in the later day's first granule
  clk::Set(utc(2010, 6, 22, 9, 0, 10) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(410));  // to 09:07:00, in the granule from 09:05
  const std::string earlier = "tracker_granules20100622.out";
  ASSERT_EQ(granulesEndingBy(earlier, 86400), granulesEndingBy(earlier, 32700));

  clk::Set(utc(2010, 6, 24, 9, 0, 0) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(0));
  for (const std::string day : {"20100622", "20100623"}) {
    EXPECT_EQ(contentsOf("tracker_granules" + day + ".out"), contentsOf(consoleGranules("tracker_slots" + day + ".out")))
        << day;
  }
}

// The clock set back from just after midnight into the day before: the start
// then falls on the earlier day, and leaves the granule that the copy before
// kept back in the later day's file to the clock's return to that day, whose
// seconds fold into it; a start once its period is over writes it.
TEST_P(TlwatchTest, StartAfterASetBackAcrossMidnightCompletesTheLaterDay) {
  clk::Set(utc(2010, 6, 23, 0, 0, 10) * 1000000);
  pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(120);  // to 00:02:10, in the day's first granule
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  const std::string granules = "tracker_granules20100623.out";
  ASSERT_TRUE(granulesEndingBy(granules, 86400).empty());

  clk::Set(utc(2010, 6, 22, 23, 40, 0) * 1000000);
  pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_TRUE(granulesEndingBy(granules, 86400).empty()) << contentsOf(granules);

  clk::Set(utc(2010, 6, 23, 0, 10, 0) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(0));
  const std::string expected = consoleGranules("tracker_slots20100623.out");
  EXPECT_FALSE(granulesEndingBy(expected, 300).empty());
  EXPECT_EQ(contentsOf(granules), contentsOf(expected));
}

// The clock set back across midnight while the tracker runs, and on across
// it again: at either change of day the granule file of the day it goes to
// keeps every granule written, also in the moment after the change, and the
// time sampled again before midnight is written after them.
TEST_P(TlwatchTest, SetBackAcrossMidnightWhileRunningKeepsBothDaysGranules) {
  const std::string earlier = "tracker_granules20100622.out";
  const std::string later = "tracker_granules20100623.out";
  // From 23:53, so that the day before holds a granule ended before midnight.
  clk::Set(utc(2010, 6, 22, 23, 53, 0) * 1000000);
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(740);  // to 00:05:20, past the pass that writes the granule to 00:05
  ASSERT_TRUE(waitUntil([&] { return !granulesEndingBy(later, 300).empty(); })) << "no pass wrote 00:00-00:05";
  const std::vector<std::string> earlierDay = granulesEndingBy(earlier, 86400);
  const std::vector<std::string> laterDay = granulesEndingBy(later, 86400);
  ASSERT_FALSE(earlierDay.empty());

  // Each check follows the change of day at once: the next pass, which
  // would write the day's file again, comes ten seconds later.
  const auto startsWith = [](const std::vector<std::string>& lines, const std::vector<std::string>& head) {
    return lines.size() >= head.size() && std::equal(head.begin(), head.end(), lines.begin());
  };
  clk::Set(utc(2010, 6, 22, 23, 59, 0) * 1000000);
  ASSERT_TRUE(typeUntilOutputMovesTo(earlier, 1));
  EXPECT_TRUE(startsWith(granulesEndingBy(earlier, 86400), earlierDay)) << contentsOf(earlier);
  EXPECT_EQ(granulesEndingBy(later, 86400), laterDay) << contentsOf(later);
  // The Word slot sampled again ends at 23:59:30, so it is in the slot file
  // well before midnight comes again.
  while (clk::NowMicros() < utc(2010, 6, 22, 23, 59, 30) * 1000000) type(1);
  sim::SetForeground(notepad_);
  ASSERT_TRUE(typeUntilOutputMovesTo(later, 2));
  EXPECT_TRUE(startsWith(granulesEndingBy(earlier, 86400), earlierDay)) << contentsOf(earlier);
  EXPECT_TRUE(startsWith(granulesEndingBy(later, 86400), laterDay)) << contentsOf(later);
  type(15);  // past the next pass
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);

  const std::vector<std::string> earlierAtEnd = granulesEndingBy(earlier, 86400);
  EXPECT_TRUE(startsWith(earlierAtEnd, earlierDay)) << contentsOf(earlier);
  EXPECT_GT(earlierAtEnd.size(), earlierDay.size()) << contentsOf(earlier);
  EXPECT_TRUE(startsWith(granulesEndingBy(later, 86400), laterDay)) << contentsOf(later);
}

// The clock set back from 00:01:42 to 23:55:00, more than a 6-minute
// granule, and the tracker killed 48 seconds later, before the slot after
// the set-back was written, then started again: the day before's last
// granule, lived again, is written again with Notepad, worked after the
// set-back.
TEST_P(TlwatchTest, KilledJustAfterASetBackAcrossMidnightTheGranuleLivedAgainIsWritten) {
  const std::string earlier = "tracker_granules20100622.out";
  setUserValue("Granule Size", "360");
  clk::Set(utc(2010, 6, 22, 23, 54, 1) * 1000000);
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(461);  // to 00:01:42
  clk::Set(utc(2010, 6, 22, 23, 55, 0) * 1000000);
  sim::SetForeground(notepad_);
  type(48);
  ::kill(pid, SIGKILL);
  waitForExit(pid, kWaitMs);
  ASSERT_NO_FATAL_FAILURE(runTyping(394));  // to 00:02:22

  // Word's granule, the line of no length that tells the granule written
  // again, and Notepad's.
  std::vector<std::string> written;
  for (const std::string& line : granulesEndingBy(earlier, 86400)) {
    const Slot granule(line);
    const std::string times = std::to_string(granule.getStartTime()) + "-" + std::to_string(granule.getEndTime());
    written.push_back(times + (granule.count("AppType") != 0 ? " " + granule.at("AppType") : ""));
  }
  EXPECT_EQ(written, (std::vector<std::string>{"86040-86400 2", "86040-86040", "86040-86400 8"}))
      << contentsOf(earlier);
}

// The clock set back from 00:00:40 by 60, 180 or 299 seconds, less than a
// granule, once the day before's last granule was written, and
// the tracker killed 3 seconds later, then started again while the clock is
// still on the day before: the start, which writes that day anew from its
// slot file, takes no granule from its file, as the running tracker and the
// console granularizer wrote it; and writes no granule of the next day,
// whose first granule the clock is to come back to.
TEST_P(TlwatchTest, KilledJustAfterAMinuteSetBackAcrossMidnightTheDayBeforesLastGranuleStays) {
  const std::string earlier = "tracker_granules20100622.out";
  const std::string later = "tracker_granules20100623.out";
  for (const int setBack : {60, 180, 299}) {
    SCOPED_TRACE(setBack);
    pid_t pid = 0;
    ASSERT_NO_FATAL_FAILURE(startWordToJustPastMidnight(pid));
    ASSERT_TRUE(waitUntil([&] {
      const std::vector<std::string> lines = granulesEndingBy(earlier, 86400);
      return !lines.empty() && Slot(lines.back()).getEndTime() == 86400;
    })) << contentsOf(earlier);
    setBackFromJustPastMidnightAndKill(pid, setBack);
    const std::vector<std::string> written = granulesEndingBy(earlier, 86400);
    ASSERT_NO_FATAL_FAILURE(runTyping(2));

    const std::vector<std::string> rewritten = granulesEndingBy(earlier, 86400);
    ASSERT_GE(rewritten.size(), written.size()) << contentsOf(earlier);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), rewritten.begin())) << contentsOf(earlier);
    EXPECT_EQ(written, granulesEndingBy(consoleGranules("tracker_slots20100622.out"), 86400));
    EXPECT_TRUE(granulesEndingBy(later, 86400).empty()) << contentsOf(later);
  }
}

// The clock set back from 00:00:40 by more than a granule (15 minutes, 4
// hours), and the tracker killed 3 seconds later and started again on the
// day before, then ended; started again at 23:59:50 and on past 00:05 with
// Notepad: the next day's first granule, which the clock came back into as
// a correction of 40 seconds, holds Notepad's 300 seconds as the console
// granularizer writes it, not Word's 40 that the start before midnight saw.
TEST_P(TlwatchTest, StartedAgainLongAfterASetBackAcrossMidnightTheNextDaysFirstGranuleStillRuns) {
  const std::string later = "tracker_granules20100623.out";
  for (const int setBack : {900, 4 * 3600}) {
    SCOPED_TRACE(setBack);
    pid_t pid = 0;
    ASSERT_NO_FATAL_FAILURE(startWordToJustPastMidnight(pid));
    setBackFromJustPastMidnightAndKill(pid, setBack);
    ASSERT_NO_FATAL_FAILURE(runTyping(2));

    clk::Set(utc(2010, 6, 22, 23, 59, 50) * 1000000);
    ASSERT_NO_FATAL_FAILURE(runTyping(320));  // to 00:05:10
    const std::vector<std::string> expected = granulesEndingBy(consoleGranules("tracker_slots20100623.out"), 300);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(Slot(expected[0]).at("AppType"), "8");
    EXPECT_EQ(granulesEndingBy(later, 300), expected) << contentsOf(later);
  }
}

// Summer time ends at 11:00 of summer time, the clock going on at 10:00;
// at 10:00:10 the clock is set back half a minute, to 10:59:40 of summer
// time. The half minute lived again folds into the granule it falls in, as
// any correction by seconds does: no granule of the day is written twice
// for it (the tracker ran over no other 10:00 to 10:10).
TEST_P(TlwatchTest, HalfAMinuteSetBackAcrossTheEndOfSummerTimeWritesNoGranuleTwice) {
  setenv("TZ", "XST-1XDT,M3.5.0/10,M10.5.0/11", 1);
  tzset();
  const std::string granules = "tracker_granules20101031.out";
  clk::Set(utc(2010, 10, 31, 8, 55, 0) * 1000000);  // 10:55:00 of summer time
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(310);  // to 10:00:10, summer time over
  clk::Set(utc(2010, 10, 31, 8, 59, 40) * 1000000);
  sim::SetForeground(notepad_);
  type(600);  // to 10:09:40
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);

  // Every record of a granule ends where the granule ends.
  std::vector<int64_t> ends;
  for (const std::string& line : granulesEndingBy(granules, 86400)) ends.push_back(Slot(line).getEndTime());
  EXPECT_EQ(ends, (std::vector<int64_t>{39600, 36300})) << contentsOf(granules);
}

// A draft of a day's granule file, left by a copy that ended while writing
// it, is removed at the next start; a file of another form stays.
TEST_P(TlwatchTest, StartRemovesADraftLeftByACopyThatEnded) {
  const std::string draft = "tracker_granules20100622.out.abcdefghij012345";
  const std::string other = "tracker_granules20100622.out.kept";
  std::ofstream(draft) << "<header></header>\n";
  std::ofstream(other) << "<header></header>\n";
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(draft); }));
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_TRUE(std::filesystem::exists(other));
}

// Writes refused for a while after midnight (a full disk): every file the
// granularizer opens is refused for longer than ten of its restarts. It goes
// on starting again until the disk takes writes, then writes today's
// granules, and first completes the day before, whose last granule the
// start could not write.
TEST_P(TlwatchTest, GranularizerOutlastsRefusedWritesAndCompletesTheDayBefore) {
  clk::Set(utc(2010, 6, 22, 23, 50, 10) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(420));  // to 23:57:10, in the day's last granule
  const std::string dayBefore = "tracker_granules20100622.out";
  ASSERT_EQ(granulesEndingBy(dayBefore, 86400), granulesEndingBy(dayBefore, 86100));

  clk::Set(utc(2010, 6, 23, 0, 0, 10) * 1000000);
  // The first open is the slot file's; each run and each attempt at the day
  // before opens one file: thirty make fifteen failed runs.
  ASSERT_EQ(setenv("TALLYVANE_WRITE_FAULTS", "fail File Open from=2 times=30", 1), 0);
  const pid_t pid = start();
  unsetenv("TALLYVANE_WRITE_FAULTS");
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(400);  // to 00:06:50
  const std::string today = "tracker_granules20100623.out";
  EXPECT_TRUE(waitUntil([&] { return !granulesEndingBy(today, 300).empty(); })) << "no granule written today";
  EXPECT_EQ(contentsOf(dayBefore), contentsOf(consoleGranules("tracker_slots20100622.out")));
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(granulesEndingBy(today, 300), granulesEndingBy(consoleGranules("tracker_slots20100623.out"), 300));
}

// The data folder fills up while the tracker runs (each file it writes
// may grow no more, the limit set on the running tracker once its first
// granule is in): ended, the tracker leaves a granule file of whole lines,
// the granule its end could write only in part cut back, and says on
// standard error which slots it could not write.
TEST_P(TlwatchTest, EndedOnAFullDiskItLeavesWholeLinesAndTellsOfTheSlotsLost) {
  const std::string granules = "tracker_granules20100622.out";
  // Standard error into a file; a write past the limit fails rather than
  // ends the program, as one to a full disk does.
  const int saved = ::dup(2);
  const int said = ::open("said.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(said, 2);
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  const pid_t pid = start();
  ::signal(SIGXFSZ, previous);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(said);
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  for (int minute = 0; minute < 6; ++minute) {  // to 09:06:10, a slot a window
    type(30);
    sim::SetForeground(notepad_);
    type(30);
    sim::SetForeground(word_);
  }
  ASSERT_TRUE(waitUntil([&] { return !granulesEndingBy(granules, 32700).empty(); }));
  rlimit full = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &full), 0);
  full.rlim_cur = std::filesystem::file_size(granules) + 60;
  ASSERT_GT(std::filesystem::file_size("tracker_slots20100622.out"), full.rlim_cur);
  ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &full, nullptr), 0);
  type(240);  // to 09:10:10: the granule from 09:05 is over, its slots not all written
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);

  const std::string text = contentsOf(granules);
  EXPECT_TRUE(text.ends_with("</slot>\n")) << text;
  for (const std::string& line : linesOf(granules)) {
    EXPECT_TRUE(line == "<header></header>" || (line.starts_with("<slot>") && line.ends_with("</slot>"))) << line;
  }
  EXPECT_FALSE(granulesEndingBy(granules, 32700).empty()) << text;
  const std::string told = contentsOf("said.txt");
  EXPECT_NE(told.find(": the slots from 09:05:40 to 09:10:10 of 20100622 could not be written to "), std::string::npos)
      << told;
  EXPECT_NE(told.find("tracker_slots20100622.out before the end, and are lost\n"), std::string::npos) << told;
}

// A start after midnight whose completion of the day before fails once (a
// write refused) begins today's granule file only once that day is
// complete: an import takes a past day as finished as soon as a later
// day's file was written after it.
TEST_P(TlwatchTest, TodaysGranulesWaitForTheDayBeforeToBeComplete) {
  clk::Set(utc(2010, 6, 22, 23, 50, 10) * 1000000);
  ASSERT_NO_FATAL_FAILURE(runTyping(420));  // to 23:57:10, in the day's last granule
  const std::string dayBefore = "tracker_granules20100622.out";
  const std::string today = "tracker_granules20100623.out";

  clk::Set(utc(2010, 6, 23, 0, 0, 10) * 1000000);
  ASSERT_EQ(setenv("TALLYVANE_WRITE_FAULTS", "fail File Rename from=1 times=1", 1), 0);
  const pid_t pid = start();
  unsetenv("TALLYVANE_WRITE_FAULTS");
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  // The completion is tried again after the granularizer's pause.
  for (int second = 0; second < 30 && !std::filesystem::exists(today); ++second) type(1);
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(today); })) << "today's granule file never begun";
  EXPECT_EQ(contentsOf(dayBefore), contentsOf(consoleGranules("tracker_slots20100622.out")));
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
}

// The day before's granule file cannot be written: something else is at its
// name (a folder, a link, a FIFO). Today's granules are written all the same;
// the day before is tried again when a failed run starts again, its
// refusal traced each time, and what was planted is left as it was.
TEST_P(TlwatchTest, DayBeforeThatCannotBeWrittenHoldsNothingUp) {
  const std::string dayBefore = "tracker_granules20100622.out";
  const std::string today = "tracker_granules20100623.out";
  std::filesystem::create_directory("../aside");
  for (const std::optional<testing_support::Planted> planted :
       {std::optional(testing_support::Planted::kDanglingLink), std::optional(testing_support::Planted::kFifo),
        std::optional(testing_support::Planted::kLinkToFile), std::optional<testing_support::Planted>()}) {
    SCOPED_TRACE(planted ? testing_support::PlantedName(*planted) : "folder");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename().string().starts_with("tracker_")) std::filesystem::remove_all(entry.path());
    }
    clk::Set(utc(2010, 6, 22, 23, 50, 10) * 1000000);
    ASSERT_NO_FATAL_FAILURE(runTyping(420));  // to 23:57:10, in the day's last granule
    std::optional<testing_support::PlantedPath> plantedPath;
    if (planted) {
      plantedPath.emplace(*planted, dayBefore, "../aside");
    } else {
      std::filesystem::remove(dayBefore);
      std::filesystem::create_directory(dayBefore);
    }

    clk::Set(utc(2010, 6, 23, 0, 0, 10) * 1000000);
    // The slot file, the start's attempt at the day before, then the first
    // run's granule file: refused, so that the run starts again.
    ASSERT_EQ(setenv("TALLYVANE_WRITE_FAULTS", "fail File Open from=3 times=1", 1), 0);
    const pid_t pid = start();
    unsetenv("TALLYVANE_WRITE_FAULTS");
    ASSERT_NE(trayWindow(), nullptr);
    sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
    const std::regex refused(R"(.* )" + std::to_string(pid) +
                             R"(:\d+ .*could not complete the granules of 20100622: .*)");
    const auto refusals = [&] {
      int seen = 0;
      for (const char* trace : {"trace1", "trace2"}) {
        for (const std::string& line : linesOf(trace)) seen += std::regex_match(line, refused) ? 1 : 0;
      }
      return seen;
    };
    for (int second = 0; second < 30 && refusals() < 2; ++second) type(1);
    EXPECT_EQ(refusals(), 2);
    type(400);  // to about 00:07
    EXPECT_TRUE(waitUntil([&] { return !granulesEndingBy(today, 300).empty(); })) << "no granule written today";
    PostMessage(trayWindow(), WM_DESTROY, 0, 0);
    ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
    EXPECT_EQ(granulesEndingBy(today, 300), granulesEndingBy(consoleGranules("tracker_slots20100623.out"), 300));
    if (plantedPath) {
      plantedPath->ExpectUntouched();
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(dayBefore));
    }
  }
}

// A granule whose day is over is written at the end, as at midnight.
TEST_P(TlwatchTest, EndJustAfterMidnightWritesTheOldDaysLastGranule) {
  clk::Set(utc(2010, 6, 22, 23, 59, 55) * 1000000);
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(8);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  const std::string expected = consoleGranules("tracker_slots20100622.out");
  EXPECT_FALSE(granulesEndingBy(expected, 86400).empty());
  EXPECT_EQ(granulesEndingBy("tracker_granules20100622.out", 86400), granulesEndingBy(expected, 86400));
}

// A new copy (as the settings dialog starts one) asks the running copy to
// close and begins writing the day's files only once that copy has ended:
// the old copy's last pass and the new copy's rewrite of the granule file
// never meet, and the file holds each granule once, in whole lines.
TEST_P(TlwatchTest, NewCopyWritesOnlyOnceTheOldOneHasEnded) {
  const std::string granules = "tracker_granules20100622.out";
  const pid_t first = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(292);  // the granule to 09:05 has ended; its last pass writes it
  const pid_t second = start();
  EXPECT_EQ(waitForExit(first, kWaitMs), 0);
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(250);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(second, kWaitMs), 0);

  const std::string text = contentsOf(granules);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  for (const std::string& line : linesOf(granules)) {
    EXPECT_TRUE(line == "<header></header>" || (line.starts_with("<slot>") && line.ends_with("</slot>"))) << line;
  }
  EXPECT_EQ(granulesEndingBy(granules, 86400), granulesEndingBy(consoleGranules("tracker_slots20100622.out"), 32700));
}

// While another copy holds the day's files (here the test, by the mutex
// every copy holds), a new copy writes nothing: it opens neither the slot
// file nor the granule file, and shows no tray icon, until that copy ends.
TEST_P(TlwatchTest, NewCopyWaitsWhileAnotherHoldsTheDaysFiles) {
  HANDLE holder = CreateMutex(nullptr, FALSE, "Local\\TallyvaneTrackerWriter");
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(WaitForSingleObject(holder, 0), WAIT_OBJECT_0);
  const pid_t pid = start();
  const std::regex waiting(".*waiting for the running copy to end before writing");
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  bool waits = false, wrote = false;
  while (!waits && !wrote && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const std::string& line : linesOf("trace1")) waits = waits || std::regex_match(line, waiting);
    wrote = std::filesystem::exists("tracker_slots20100622.out") || std::filesystem::exists("tracker_granules20100622.out");
  }
  EXPECT_TRUE(waits);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, kTrayClass, kTrayTitle), nullptr);

  // The holder ends without giving the mutex back, as a killed copy does.
  CloseHandle(holder);
  const HWND tray = trayWindow();
  ASSERT_NE(tray, nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  advance(3);
  PostMessage(tray, WM_DESTROY, 0, 0);
  EXPECT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(slotTimes("20100622"), (std::vector<std::string>{"32410-32413"}));
}

// The relaunch helper answers a command line it was not started with at
// once, as a command-line program does, instead of waiting its minute and
// starting a program named by it.
TEST_P(TlwatchTest, TheRelaunchHelperTellsItsUsage) {
  const std::string helper = (std::filesystem::path(tlwatchPath()).parent_path() / "tlwatch-relaunch").string();
  const std::string errors = std::filesystem::path(desktop_.root()) / "relaunch.err";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* told;  // on standard error
  } cases[] = {{{"--help"}, 0, ""},
               {{}, 2, "tlwatch-relaunch: no installation folder given"},
               {{"-x"}, 2, "tlwatch-relaunch: unrecognized option '-x'"},
               {{"/opt/a", "b"}, 2, "tlwatch-relaunch: unexpected argument 'b'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    EXPECT_EQ(waitForExit(startTlwatch(desktop_.ClockFile(), c.args, helper, errors), kWaitMs), c.status);
    EXPECT_EQ(contentsOf(errors).rfind(c.told, 0), 0u) << contentsOf(errors);
  }
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, kTrayClass, kTrayTitle), nullptr);
}

TEST_P(TlwatchTest, UnknownOptionShowsTheUsage) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-h"}, 1}, {{"-x"}, 1}, {{"-v"}, 1}, {{"-k", "missing.keys"}, 1}, {{"-qx"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(waitForExit(start(c.args), kWaitMs), c.status);
  }
}

// Only a crash makes a report file: a run that does not crash has none in
// the data folder at any time, so none is left behind where the folder
// refuses to remove files as the run ends, to be read as a crash.
TEST_P(TlwatchTest, OnlyACrashMakesAReportFile) {
  auto reports = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      count += entry.path().filename().string().rfind("DMP", 0) == 0;
    }
    return count;
  };
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  type(2);
  EXPECT_EQ(reports(), 0);
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);
  EXPECT_EQ(reports(), 0);
}

// The crash key ends the run through the crash report; a minute later a new
// copy is running.
TEST_P(TlwatchTest, CrashLeavesAReportAndANewCopyAMinuteLater) {
  setUserValue("Crash Key", "WordDocName");
  const pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  clk::Advance(1000000);  // the first sample holds the key
  EXPECT_EQ(waitForExit(pid, kWaitMs), 128 + SIGABRT);
  std::string report;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("DMP", 0) == 0 && entry.file_size() > 0) report = name;
  }
  ASSERT_FALSE(report.empty());
  const auto lines = linesOf(report);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("Uncaught W32 exception e06d7363 <unknown> addr=", 0), 0u);
  EXPECT_EQ(lines[1].rfind("EAX=", 0), 0u);
  EXPECT_EQ(lines[2], "Stack data:\r");
  EXPECT_EQ(lines[3].size(), 1024u * 2 + 255 + 1);
  EXPECT_EQ(lines[4], "Code data up to IP:\r");
  const int64_t pausedAt = waitForTraceLine(relaunchLine(R"(Pausing\.\.\.\.)"));
  ASSERT_NE(pausedAt, -1) << "the relaunch helper did not start";
  expectCrashInTrace();

  // The helper relaunches once a minute of clock time has passed since its
  // first line, never before: the clock moves a second at a time up to that
  // minute, and the new copy is awaited only then.
  setUserValue("Crash Key", "");
  const std::regex forcingLine = relaunchLine("Forcing relaunch");
  while (clk::NowMicros() / 1000000 < pausedAt + 60) {
    clk::Advance(1000000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const HWND relaunched = trayWindow();
  ASSERT_NE(relaunched, nullptr);
  EXPECT_GE(waitForTraceLine(forcingLine), pausedAt + 60);
  PostMessage(relaunched, WM_DESTROY, 0, 0);
  for (int i = 0; i < 1000 && IsWindow(relaunched); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(IsWindow(relaunched));
}

// The crash's relaunch helper is the file checked at the tracker's start,
// held since: one put at its name afterwards is not what a crash starts.
TEST_P(TlwatchTest, ACrashStartsTheRelaunchHelperCheckedAtTheStart) {
  namespace fs = std::filesystem;
  const fs::path installed = fs::path(desktop_.root()) / "Program Files" / "Tallyvane";
  fs::create_directories(installed);
  for (const char* program : {"tlwatch", "tlwatch-relaunch"}) {
    fs::copy_file(fs::path(tlwatchPath()).parent_path() / program, installed / program);
  }
  setUserValue("Crash Key", "WordDocName");
  const pid_t pid = start({}, (installed / "tlwatch").string());
  ASSERT_NE(trayWindow(), nullptr);
  // Idle once its start-up is done, the helper held with it.
  sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  const fs::path swappedRan = fs::path(desktop_.root()) / "swapped-helper-ran";
  fs::remove(installed / "tlwatch-relaunch");
  std::ofstream(installed / "tlwatch-relaunch")
      << "#!/bin/sh\ntouch " << testing_support::ShellQuoted(swappedRan.string()) << "\n";
  fs::permissions(installed / "tlwatch-relaunch", fs::perms::owner_all);
  clk::Advance(1000000);  // the first sample holds the key
  EXPECT_EQ(waitForExit(pid, kWaitMs), 128 + SIGABRT);
  EXPECT_NE(waitForTraceLine(relaunchLine(R"(Pausing\.\.\.\.)")), -1) << "the helper checked at the start did not run";
  EXPECT_FALSE(fs::exists(swappedRan));
}

// In a shared root where another user made the desktop folder first, the
// tracker uses none of it: it ends with the message, without waiting for
// that user's lock, reading that user's state or writing there.
TEST_P(TlwatchTest, ADesktopFolderOfAnotherUserIsNotUsed) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  namespace fs = std::filesystem;
  const fs::path desktop = fs::path(desktop_.root()) / "desktop";
  ::chmod(desktop_.root().c_str(), 01777);
  // The fixture's desktop, showing Word, becomes the other user's, who
  // holds its lock.
  ASSERT_TRUE(fs::exists(desktop / "state"));
  const int lock = ::open((desktop / "state.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  for (const auto& entry : fs::recursive_directory_iterator(desktop)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), other.uid(), other.gid()), 0);
  }
  ASSERT_EQ(::lchown(desktop.c_str(), other.uid(), other.gid()), 0);
  ::chmod(desktop.c_str(), 0777);
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(desktop)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> namesBefore = listing();
  const std::string stateBefore = contentsOf((desktop / "state").string());
  const std::string errors = (fs::path(desktop_.root()) / "tlwatch.err").string();

  // It ends by itself, with a failure status, instead of waiting for the
  // other user's lock.
  const int status = waitForExit(start({}, tlwatchPath(), errors), kWaitMs);
  EXPECT_NE(status, -1) << "tlwatch waited";
  EXPECT_EQ(status, 1) << contentsOf(errors);
  EXPECT_NE(contentsOf(errors).find("the desktop folder cannot be used: " + desktop.string() +
                                    " belongs to another user"),
            std::string::npos)
      << contentsOf(errors);
  // Told once, and for what it is: the folder was not even tried.
  EXPECT_EQ(contentsOf(errors).find("cannot create"), std::string::npos) << contentsOf(errors);
  EXPECT_EQ(contentsOf((desktop / "state").string()), stateBefore);
  EXPECT_EQ(listing(), namesBefore);
  for (const std::string& line : linesOf("tracker_slots20100622.out")) {
    EXPECT_EQ(line.find("Report.doc"), std::string::npos) << "the other user's desktop was read: " << line;
  }
  ::close(lock);
}

// A file of the desktop that another user planted while the folder was open
// to others, a FIFO or that user's own file, as the change counter or as the
// state: the tracker neither waits on it nor reads it, and ends telling the
// file, as for a desktop folder of another user.
TEST_P(TlwatchTest, ADesktopCounterOrStateOfAnotherUserIsNotUsed) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  namespace fs = std::filesystem;
  const fs::path desktop = fs::path(desktop_.root()) / "desktop";
  ::chmod(desktop_.root().c_str(), 01777);
  const std::string counterTold = "the desktop cannot be used: its change counter " + (desktop / "generation").string();
  const std::string stateTold = "the desktop file " + (desktop / "state").string() + " is not used";
  const struct {
    const char* name;
    const char* file;
    bool fifo;
    std::string told;
  } cases[] = {
      {"a FIFO as the counter", "generation", true, counterTold + " was refused: it is not a regular file"},
      {"the other user's counter", "generation", false, counterTold + " was refused: it belongs to another user"},
      {"a FIFO as the state", "state", true, stateTold},
      {"the other user's state", "state", false, stateTold},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path planted = desktop / c.file;
    // The fixture's state shows Word: as the other user's, it is what the
    // tracker would record if it read it. The user's own file is put back
    // after the case.
    const fs::path own = desktop_.root() + "/" + c.file + ".own";
    ASSERT_TRUE(fs::copy_file(planted, own, fs::copy_options::overwrite_existing));
    if (c.fifo) {
      fs::remove(planted);
      ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
    }
    ASSERT_EQ(::lchown(planted.c_str(), other.uid(), other.gid()), 0);
    ::chmod(planted.c_str(), 0666);
    const std::string before = c.fifo ? "" : contentsOf(planted.string());
    const std::string errors = (fs::path(desktop_.root()) / (std::string(c.file) + ".err")).string();

    const int status = waitForExit(start({}, tlwatchPath(), errors), kWaitMs);
    EXPECT_NE(status, -1) << "tlwatch waited";
    EXPECT_EQ(status, 1) << contentsOf(errors);
    const std::string told = contentsOf(errors);
    const size_t first = told.find(c.told);
    EXPECT_NE(first, std::string::npos) << told;
    EXPECT_EQ(told.find(c.told, first + 1), std::string::npos) << "told more than once: " << told;
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, other.uid()) << "the other user's file was replaced";
    if (!c.fifo) {
      EXPECT_EQ(contentsOf(planted.string()), before);
    }
    for (const std::string& line : linesOf("tracker_slots20100622.out")) {
      EXPECT_EQ(line.find("Report.doc"), std::string::npos) << "the other user's desktop was read: " << line;
    }
    fs::remove(planted);
    fs::rename(own, planted);
  }
}

// The writers' mutex whose file another user planted in the desktop's
// objects folder while it was open to others: the tracker neither takes
// that file nor writes without it, and ends telling the file once.
TEST_P(TlwatchTest, AWritersMutexOfAnotherUserIsNotUsed) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  namespace fs = std::filesystem;
  ::chmod(desktop_.root().c_str(), 01777);
  const fs::path objects = fs::path(desktop_.root()) / "desktop" / "objects";
  fs::create_directories(objects);
  const fs::path planted = objects / "Local%5CTallyvaneTrackerWriter";
  std::ofstream(planted) << "planted";
  ASSERT_EQ(::lchown(planted.c_str(), other.uid(), other.gid()), 0);
  ::chmod(planted.c_str(), 0666);
  const std::string errors = (fs::path(desktop_.root()) / "tlwatch.err").string();

  const int status = waitForExit(start({}, tlwatchPath(), errors), kWaitMs);
  EXPECT_NE(status, -1) << "tlwatch kept running";
  EXPECT_EQ(status, 1) << contentsOf(errors);
  const std::string told = contentsOf(errors);
  const std::string file = "the desktop file " + planted.string() + " is not used";
  const size_t first = told.find(file);
  EXPECT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find(file, first + 1), std::string::npos) << "told more than once: " << told;
  EXPECT_NE(told.find("the day's files are not written"), std::string::npos) << told;
  EXPECT_FALSE(fs::exists("tracker_slots20100622.out"));
  EXPECT_EQ(contentsOf(planted.string()), "planted");
  struct stat st {};
  ASSERT_EQ(::lstat(planted.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, other.uid());
}

// Every file of the desktop the tracker shares, planted by another user
// while the folder was open to others as a symbolic link (to a file of the
// user's), or, for the state's lock and the writers' mutex, as a FIFO or
// that user's own file: the tracker neither follows, reads nor writes it,
// and ends by itself telling the file once, as for a planted counter.
TEST_P(TlwatchTest, ALinkOrLockPlantedInTheDesktopIsRefusedAndTold) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  namespace fs = std::filesystem;
  const fs::path desktop = fs::path(desktop_.root()) / "desktop";
  ::chmod(desktop_.root().c_str(), 01777);
  fs::create_directories(desktop / "objects");
  const fs::path victim = fs::path(desktop_.root()) / "victim";
  const std::string mutexFile = "objects/Local%5CTallyvaneTrackerWriter";
  enum Kind { kLink, kFifo, kTheirs };
  const struct {
    const char* file;
    Kind kind;
  } cases[] = {
      {"generation", kLink}, {"state", kLink},       {"state.lock", kLink},  {"state.lock", kFifo},
      {"state.lock", kTheirs}, {mutexFile.c_str(), kLink}, {mutexFile.c_str(), kFifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.kind == kLink ? " as a link" : c.kind == kFifo ? " as a FIFO" : " as theirs"));
    const fs::path planted = desktop / c.file;
    const fs::path own = desktop_.root() + "/own.saved";
    const bool had = fs::exists(fs::symlink_status(planted));
    if (had) fs::rename(planted, own);
    { std::ofstream(victim) << "the user's own file"; }
    if (c.kind == kLink) {
      ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    } else if (c.kind == kFifo) {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
    } else {
      std::ofstream(planted) << "planted";
      ::chmod(planted.c_str(), 0666);
    }
    ASSERT_EQ(::lchown(planted.c_str(), other.uid(), other.gid()), 0);
    const std::string errors = (fs::path(desktop_.root()) / "planted.err").string();
    fs::remove(errors);

    const pid_t pid = start({}, tlwatchPath(), errors);
    const int status = waitForExit(pid, 30000);
    const std::string told = contentsOf(errors);
    EXPECT_EQ(status, 1) << "tlwatch did not end refusing " << planted << ": " << told;
    const size_t first = told.find(planted.string());
    EXPECT_NE(first, std::string::npos) << "the file is not named: " << told;
    if (first != std::string::npos) {
      EXPECT_EQ(told.find(planted.string(), first + 1), std::string::npos) << "told more than once: " << told;
    }
    EXPECT_EQ(contentsOf(victim.string()), "the user's own file");
    struct stat st {};
    ASSERT_EQ(::lstat(planted.c_str(), &st), 0) << "the planted file was removed or replaced";
    EXPECT_EQ(st.st_uid, other.uid()) << "the planted file was replaced";
    if (status == -1) {
      endGroup(pid);
      waitForExit(pid, 5000);
    }
    fs::remove(planted);
    if (had) fs::rename(own, planted);
  }
}

// Killed at random moments and started again each time: no slot line written
// before a kill is lost, a line cut off by a kill stops nothing, and the
// granule file of the last run holds every granule of the day's slots.
TEST_P(TlwatchTest, KilledAndRestartedLosesNoLine) {
  const std::string slotFile = "tracker_slots20100622.out";
  std::mt19937 random(20100622);
  pid_t pid = start();
  ASSERT_NE(trayWindow(), nullptr);
  for (int kill = 0; kill < 6; ++kill) {
    SCOPED_TRACE(kill);
    const int seconds = std::uniform_int_distribution<int>(60, 300)(random);
    for (int i = 0; i < seconds; ++i) {
      if (i % 3 != 0) sim::Type(1);
      if (i % 97 == 0) sim::SetForeground(i % 2 == 0 ? notepad_ : word_);
      clk::Advance(1000000);
      if (i + 1 < seconds) sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
    }
    const std::string before = contentsOf(slotFile);
    ::kill(pid, SIGKILL);  // maybe in the middle of the last tick
    waitForExit(pid, kWaitMs);
    const std::string after = contentsOf(slotFile);
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    if (kill == 2) std::ofstream(slotFile, std::ios::app | std::ios::binary) << "|StartTime:3";  // a torn line
    pid = start();
    ASSERT_NE(trayWindow(), nullptr);
    sim::WaitForIdle(clk::ElapsedMicros(), kWaitMs);
  }
  PostMessage(trayWindow(), WM_DESTROY, 0, 0);
  ASSERT_EQ(waitForExit(pid, kWaitMs), 0);

  // The console granularizer over the same slots gives the same granules,
  // but for the one still running at the end, which the tracker keeps back.
  const int64_t lastEnded = (clk::Time() - utc(2010, 6, 22, 0, 0, 0)) / 300 * 300;
  const std::vector<std::string> granules = granulesEndingBy("tracker_granules20100622.out", 86400);
  EXPECT_EQ(granules, granulesEndingBy(consoleGranules(slotFile), lastEnded));
  EXPECT_GE(granules.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(SystemRoot, TlwatchTest, ::testing::Values(0, 200),
                         [](const ::testing::TestParamInfo<size_t>& root) {
                           return root.param == 0 ? std::string("Short") : "Deep" + std::to_string(root.param);
                         });

}  // namespace
}  // namespace tracker_test
