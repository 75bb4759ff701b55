// Scenarios played step by step: in this process under a manual clock, and
// against another program under a shared file clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "peer_process.h"
#include "platform/hook/tlhook.h"
#include "platform/win/clock.h"
#include "platform/win/sim/scenario.h"
#include "platform/win/sim/settle.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;
using namespace platform::win::sim::scenario;

constexpr char kScenario[] =
    "day 2024-03-11\n"
    "09:00:00 window 0x1001 class=OpusApp title=\"Report.doc - Microsoft Word\" pid=1200 tid=1201\n"
    "09:00:00 process 1200 path=\"C:\\\\Program Files\\\\Office\\\\WINWORD.EXE\"\n"
    "09:00:00 foreground 0x1001\n"
    "09:00:01 type 3\n"
    "09:00:02 window 0x1001 title=\"Budget.doc - Microsoft Word\"\n"
    "09:00:03 click 1\n"
    "09:00:04 foreground none\n";

int64_t NineAm() {
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = 11;
  tm.tm_hour = 9;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

LRESULT QuietProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

std::string Title(HWND hwnd) {
  char buf[256];
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

TEST(ScenarioPlay, ManualClockGivesStatesAndHookMessages) {
  sim::TempDesktop desktop;
  clock::UseManual(0);
  WNDCLASS wc{};
  wc.lpfnWndProc = QuietProc;
  wc.lpszClassName = "Watcher";
  RegisterClass(&wc);
  HWND mine = CreateWindowEx(0, "Watcher", "w", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(installHooks(mine), 0);

  ParseResult parsed = Parse(kScenario);
  ASSERT_TRUE(parsed.ok());
  Player player(parsed.scenario, PlayerOptions{0, 0, nullptr});
  player.Begin();
  // What the watcher sees at each second: foreground title and hook counts.
  std::vector<std::string> seen;
  while (player.Step()) {
    int keys = 0, mouse = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      keys += m.message == platform::hook::kKeyboardNotification;
      mouse += m.message == platform::hook::kMouseNotification;
    }
    HWND fg = GetForegroundWindow();
    seen.push_back(std::to_string(player.now() - NineAm()) + " " + (fg ? Title(fg) : "-") + " k" +
                   std::to_string(keys) + " m" + std::to_string(mouse));
  }
  const std::vector<std::string> want = {
      "1 Report.doc - Microsoft Word k0 m0",
      "2 Report.doc - Microsoft Word k3 m0",
      "3 Budget.doc - Microsoft Word k0 m0",
      "4 Budget.doc - Microsoft Word k0 m2",
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "the last step is applied too";
  char path[64];
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 1200);
  ASSERT_NE(process, nullptr);
  EXPECT_GT(GetModuleBaseName(process, nullptr, path, sizeof path), 0u);
  EXPECT_STREQ(path, "WINWORD.EXE");
  removeHooks(nullptr);
}

TEST(ScenarioPlay, AMenuChoiceThatMatchesNothingFailsThePlayNamingItsLineAndTheMenu) {
  sim::TempDesktop desktop;
  clock::UseManual(0);
  ParseResult parsed = Parse("day 2024-03-11\n09:00:00 menu choose \"Apollo\"\n09:00:01 idle\n09:00:02 idle\n");
  ASSERT_TRUE(parsed.ok());
  Player player(parsed.scenario, PlayerOptions{0, 0, nullptr});
  player.Begin();
  ASSERT_TRUE(player.Step());
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(InsertMenu(menu, -1, MF_BYPOSITION | MF_STRING, 7, "Gemini"));
  ASSERT_TRUE(InsertMenu(menu, -1, MF_BYPOSITION | MF_STRING | MF_GRAYED, 8, "Apollo"));
  ASSERT_TRUE(InsertMenu(menu, -1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenu(menu, -1, MF_BYPOSITION | MF_STRING, 9, "Exit"));
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 0);
  try {
    player.Step();
    ADD_FAILURE() << "the play went on";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "line 2: menu choose \"Apollo\" matched nothing in the menu shown, which offered "
                 "\"Gemini\" (7), \"Exit\" (9)");
  }
  DestroyMenu(menu);
}

// A choice that no menu ever takes is a scenario that did not do what its
// author meant: the play fails at its end, naming the choice's line. The
// control: the same choice taken by a menu shown after it.
TEST(ScenarioPlay, AMenuChoiceThatNoMenuTakesFailsThePlayAtItsEnd) {
  for (const bool menu_shown : {false, true}) {
    SCOPED_TRACE(menu_shown ? "a menu took it" : "no menu");
    sim::TempDesktop desktop;
    clock::UseManual(0);
    std::vector<std::string> warnings;
    // No tray icon: the desktop refuses the click that would show the menu.
    ParseResult parsed = Parse("day 2024-03-11\n09:00:00 menu choose \"Nope\"\n09:00:01 tray rclick\n");
    ASSERT_TRUE(parsed.ok());
    Player player(parsed.scenario, PlayerOptions{0, 0, [&](const std::string& w) { warnings.push_back(w); }});
    player.Begin();
    ASSERT_TRUE(player.Step());
    if (menu_shown) {
      HMENU menu = CreatePopupMenu();
      ASSERT_TRUE(InsertMenu(menu, -1, MF_BYPOSITION | MF_STRING, 7, "Nope"));
      EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 7);
      DestroyMenu(menu);
      EXPECT_FALSE(player.Step());
    } else {
      try {
        player.Step();
        ADD_FAILURE() << "the play ended as done";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 2: menu choose \"Nope\" was never used: no menu was shown after it");
      }
    }
    EXPECT_EQ(warnings, std::vector<std::string>{"line 3: the desktop refused this step"});
  }
}

// Plays `text` against desktop_peer `mode` (its window of class `cls`,
// titled "Peer"), started under a shared file clock at nine that only the
// player moves, and ends it; the lines of its log.
void PlayAgainstPeer(const char* mode, const char* cls, const char* text, std::vector<std::string>* lines) {
  sim::TempDesktop desktop;
  const std::string clock_file = desktop.ClockFile();
  const std::string log = desktop.root() + "/peer.log";
  ASSERT_TRUE(clock::WriteClockFile(clock_file, NineAm() * 1000000));
  clock::UseFile(clock_file);
  ::setenv("TALLYVANE_CLOCK", ("file:" + clock_file).c_str(), 1);
  pid_t peer = tv_test::StartProgram({tv_test::PeerPath(), mode, cls, "Peer", log});
  ::unsetenv("TALLYVANE_CLOCK");
  ASSERT_GT(peer, 0);
  HWND theirs = sim::WaitForWindow(cls, "Peer", 5000);
  ASSERT_NE(theirs, nullptr);
  ASSERT_TRUE(sim::WaitForIdle(NineAm() * 1000000, 5000).empty());

  ParseResult parsed = Parse(text);
  ASSERT_TRUE(parsed.ok());
  std::vector<std::string> warnings;
  Player player(parsed.scenario, PlayerOptions{5000, 0, [&](const std::string& w) { warnings.push_back(w); }});
  player.PlayAll();
  PostMessage(theirs, WM_DESTROY, 0, 0);
  EXPECT_EQ(tv_test::WaitForExit(peer, 10000), 0);
  clock::UseManual(0);
  EXPECT_TRUE(warnings.empty()) << warnings.front();

  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines->push_back(line);
}

// The way integration tests drive a separately running program: a shared
// file clock that only the player moves, and a settle after each second, so
// every second's input is handled before that second's timer tick.
TEST(ScenarioPlay, FileClockDrivesAnotherProgramStepByStep) {
  std::vector<std::string> lines;
  PlayAgainstPeer("record", "Watcher", kScenario, &lines);
  auto at = [&](int s) { return "timer " + std::to_string(NineAm() + s); };
  const std::vector<std::string> want = {at(1), "kbd", "kbd", "kbd", at(2), at(3), "mouse 201", "mouse 202", at(4)};
  EXPECT_EQ(lines, want);
}

// A program's work paced by the clock (a pass every three seconds, from a
// thread of its own) is waited for as its message loop is: each pass runs
// while the clock stands at the reading it was due at, however long it takes.
TEST(ScenarioPlay, FileClockWaitsForAProgramsPacedWork) {
  std::vector<std::string> lines;
  PlayAgainstPeer("paced", "Paced", "day 2024-03-11\n09:00:00 idle\n09:00:10 idle\n", &lines);
  auto at = [&](int s) { return "pass " + std::to_string(NineAm() + s); };
  EXPECT_EQ(lines, (std::vector<std::string>{at(0), at(3), at(6), at(9)}));
}

}  // namespace
