// The sampler in manual time: what the day's slot file receives as the
// foreground window, the activity and the clock change.
#include "tracker/sampler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/granularize.h"
#include "common/granule.h"
#include "common/midnight_depth.h"
#include "common/settings.h"
#include "common/slot.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/write_faults.h"
#include "tracker/slot_file.h"
#include "tracker/tray_state.h"
#include "tracker_fixture.h"
#include "tests/support/planted_path.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

// While it lives, the files this process writes may grow to `bytes` at the
// most, as on a disk that fills up: a write past it is cut short, without
// the signal that would end the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uintmax_t bytes) : oldHandler_(signal(SIGXFSZ, SIG_IGN)) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &before_), 0);
    rlimit limited = before_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &before_), 0);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_ = {};
  sighandler_t oldHandler_;
};

class SamplerTest : public TrackerTest {
 protected:
  SamplerTest() {
    Slot::setKeyFile(std::nullopt);
    granularizerSettings.granuleSize = 300;
    word_ = addProgramWindow(50, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    notepad_ = addProgramWindow(51, "C:\\Windows\\notepad.exe", "Notepad", "todo.txt - Notepad");
    sim::SetForeground(word_);
  }
  ~SamplerTest() override {
    tracker::flushPendingSlot();  // nothing pending into the next test
    tracker::trayState().overrideProject.clear();
    tracker::closeSlotFile();
  }

  // Starts sampling at `start` (UTC) with the slot file of its day open.
  void startAt(int64_t start) {
    clk::Set(start * 1000000);
    tracker::setSlotFileDay(intToString(dateOf(start)));
    std::string why;
    ASSERT_TRUE(tracker::openSlotFile(tracker::slotFileDay(), &why)) << why;
    tracker::processTimerPop(false, true);  // a fresh start: nothing pending
  }

  // `n` ticks one second apart.
  static void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clk::Advance(1000000);
      tracker::processTimerPop(false, false);
    }
  }

  // What the hook library reports between two ticks.
  static void keys() { tracker::processKbdMsg(MSG{}); }
  static void mouseMoves(int count, POINT to) {
    sim::SetCursor(to);
    MSG move = {};
    move.wParam = WM_MOUSEMOVE;
    for (int i = 0; i < count; ++i) tracker::processMouseMsg(move);
  }

  // The disk refuses every write and every new file while `full` is set.
  static void fullWhile(const bool& full) {
    platform::win::SetWriteCheck([&full](std::string_view kind, std::string_view member) {
      platform::win::WriteCheckAnswer answer;
      if (kind == "File" && (member == "Write" || member == "Open") && full) answer.error = ENOSPC;
      return answer;
    });
  }
  static std::vector<std::string> slots(const std::string& day) { return linesOf("tracker_slots" + day + ".out"); }

  // From 09:00:10, Word for two seconds, then Notepad for three: Word's
  // slot written, Notepad's pending, and Word in front again, so that the
  // next tick writes Notepad's. The size of the day's slot file then.
  uintmax_t wordsSlotWrittenNotepadsPending() {
    startAt(utc(2010, 6, 22, 9, 0, 10));
    tick(2);
    sim::SetForeground(notepad_);
    tick(3);
    sim::SetForeground(word_);
    return std::filesystem::file_size("tracker_slots20100622.out");
  }

  // "start-end" of a slot line.
  static std::string times(const std::string& line) {
    const Slot slot(line);
    return std::to_string(slot.getStartTime()) + "-" + std::to_string(slot.getEndTime());
  }

  HWND word_ = nullptr;
  HWND notepad_ = nullptr;
};

TEST_F(SamplerTest, LikeSecondsFoldIntoOneLine) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tick(3);
  EXPECT_TRUE(slots("20100622").empty());  // still pending
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(times(lines[0]), "32409-32413");
  const Slot slot(lines[0]);
  EXPECT_EQ(slot.at("AppType"), "2");
  EXPECT_EQ(slot.at("WordDocName"), "Report.doc");
  EXPECT_EQ(slot.at("WindowText"), "Report.doc - Microsoft Word");
  EXPECT_EQ(slot.count("Project"), 0u);
}

TEST_F(SamplerTest, ActivityChangeEndsTheSlot) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tick(2);
  keys();
  tick();  // an active second does not fold into idle ones
  mouseMoves(1, POINT{200, 200});
  tick();  // moves and keys are both activity: these fold
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(times(lines[0]), "32409-32412");
  EXPECT_EQ(Slot(lines[0]).count("KeyEntry"), 0u);
  EXPECT_EQ(times(lines[1]), "32412-32414");
  EXPECT_EQ(Slot(lines[1]).at("KeyEntry"), "x");
  EXPECT_EQ(Slot(lines[1]).at("MouseMoves"), "1");
}

TEST_F(SamplerTest, NoSlotReachesOverAGranuleBoundary) {
  startAt(utc(2010, 6, 22, 10, 4, 57));
  tick(4);  // 10:04:56 .. 10:05:01
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(times(lines[0]), "36296-36300");
  EXPECT_EQ(times(lines[1]), "36300-36301");
}

TEST_F(SamplerTest, MidnightStartsTheNewDayInItsOwnFile) {
  startAt(utc(2010, 6, 22, 23, 59, 57));
  tick(5);  // .. 00:00:02
  sim::SetForeground(notepad_);
  tick();
  const auto oldDay = slots("20100622");
  ASSERT_EQ(oldDay.size(), 1u);
  EXPECT_EQ(times(oldDay[0]), "86396-86399");
  const auto newDay = slots("20100623");
  ASSERT_EQ(newDay.size(), 1u);
  EXPECT_EQ(times(newDay[0]), "0-2");  // nothing after midnight is lost
  EXPECT_EQ(tracker::slotFileDay(), "20100623");
}

// A slot whose write is refused (a full disk for a while) goes out at the
// first tick after the disk takes writes again. One refused as midnight
// leaves its day, with the new day's file refused as well, goes to its own
// day's file then, and the new day's slots to theirs.
TEST_F(SamplerTest, ASlotWhoseWriteFailedGoesOutLaterToItsOwnDaysFile) {
  bool full = false;
  fullWhile(full);
  startAt(utc(2010, 6, 22, 23, 59, 50));
  tick(2);
  full = true;
  sim::SetForeground(notepad_);
  tick(3);  // Word's slot refused, and again at each tick
  EXPECT_TRUE(slots("20100622").empty());
  full = false;
  sim::SetForeground(word_);
  tick();  // Word's goes out, then Notepad's
  auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(times(lines[0]), "86389-86392");
  EXPECT_EQ(times(lines[1]), "86392-86395");
  full = true;
  tick(5);  // .. 00:00:01
  EXPECT_EQ(slots("20100622").size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("tracker_slots20100623.out"));
  full = false;
  sim::SetForeground(notepad_);
  tick();
  platform::win::SetWriteCheck(nullptr);
  lines = slots("20100622");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(times(lines[2]), "86395-86399");
  lines = slots("20100623");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(times(lines[0]), "0-1");
}

// A day whose file could not be made is left with its slots (the clock set
// back across midnight while no file could be opened): they go to that
// day's file once files can be opened again.
TEST_F(SamplerTest, ALeftDayWhoseFileWasRefusedGetsItsSlotsLater) {
  bool refused = false;
  platform::win::SetWriteCheck([&refused](std::string_view kind, std::string_view member) {
    platform::win::WriteCheckAnswer answer;
    if (kind == "File" && member == "Open" && refused) answer.error = EMFILE;
    return answer;
  });
  startAt(utc(2010, 6, 22, 23, 59, 50));
  refused = true;
  tick(13);  // 00:00:03, the 23rd's file refused
  sim::SetForeground(notepad_);
  tick(2);  // Word's slot of the 23rd kept
  clk::Set(utc(2010, 6, 22, 23, 59, 56) * 1000000);  // back onto the 22nd
  tick(2);
  refused = false;
  sim::SetForeground(word_);
  tick(2);
  platform::win::SetWriteCheck(nullptr);
  const auto lines = slots("20100623");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(times(lines[0]), "0-3");
}

// The clock set back across midnight and forward again while the disk takes
// no writes: each day left keeps its slots, the day come back to takes its
// new ones after them, and the granularizer is held on the earliest day
// with slots still to write. Once the disk takes writes, every slot is in
// its own day's file, in the order it was taken.
TEST_F(SamplerTest, DaysLeftTwiceWhileWritesFailKeepEverySlot) {
  bool full = false;
  fullWhile(full);
  startAt(utc(2010, 6, 22, 23, 59, 50));
  tick(2);
  full = true;
  tick(10);  // 00:00:02, the 22nd's Word kept, the 23rd's file refused
  sim::SetForeground(notepad_);
  tick(2);  // Word's slot of the 23rd kept
  EXPECT_EQ(slotWriterDay(), 20100622);
  clk::Set(utc(2010, 6, 22, 23, 59, 56) * 1000000);  // back onto the 22nd
  tick(1);
  sim::SetForeground(word_);
  tick(6);  // 00:00:03 again: Notepad's slot of the 22nd kept
  EXPECT_EQ(slotWriterDay(), 20100622);
  full = false;
  sim::SetForeground(notepad_);
  tick(2);
  platform::win::SetWriteCheck(nullptr);
  EXPECT_EQ(slotWriterDay(), 20100623);
  std::vector<std::string> dayBefore, day;
  for (const std::string& line : slots("20100622")) dayBefore.push_back(times(line));
  for (const std::string& line : slots("20100623")) day.push_back(times(line));
  EXPECT_EQ(dayBefore, (std::vector<std::string>{"86389-86399", "86396-86397", "86397-86399"}));
  EXPECT_EQ(day, (std::vector<std::string>{"0-2", "2-4", "0-3"}));
}

// A day left whose file may not be written (a folder put in its place
// while no file could be made) keeps its slots but no longer holds the
// granularizer, which would then write no granule of today for as long as
// the tracker runs.
TEST_F(SamplerTest, DayLeftWhoseFileMayNotBeWrittenHoldsNoGranularizer) {
  bool full = false;
  fullWhile(full);
  startAt(utc(2010, 6, 22, 23, 59, 50));
  tick(14);  // 00:00:04, the 23rd's file open
  full = true;
  clk::Set(utc(2010, 6, 22, 23, 59, 56) * 1000000);  // back onto the 22nd, its file refused
  tick(1);
  std::filesystem::rename("tracker_slots20100622.out", "moved.out");
  std::filesystem::create_directory("tracker_slots20100622.out");
  full = false;
  sim::SetForeground(notepad_);
  tick(2);
  EXPECT_EQ(slotWriterDay(), 20100622);  // today's file, though it may not be written
  tick(4);  // past midnight again
  EXPECT_EQ(slotWriterDay(), 20100623);
  std::filesystem::remove("tracker_slots20100622.out");
  tick();
  std::vector<std::string> kept;  // Word's slot of the 22nd, then Notepad's
  for (const std::string& line : slots("20100622")) kept.push_back(times(line));
  EXPECT_EQ(kept, (std::vector<std::string>{"86396-86397", "86397-86399"}));
  platform::win::SetWriteCheck(nullptr);
}

// A write cut short (the file at the size it may reach) leaves the rest of
// its line for the next write: the file holds whole lines, each once.
TEST_F(SamplerTest, AShortWriteLeavesOnlyTheRestOfItsLine) {
  const std::string name = "tracker_slots20100622.out";
  const uintmax_t whole = wordsSlotWrittenNotepadsPending();
  {
    const FileSizeLimit limit(whole + 20);
    tick(3);  // twenty bytes of Notepad's slot go out
  }
  EXPECT_EQ(std::filesystem::file_size(name), whole + 20);
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(times(lines[0]), "32409-32412");
  EXPECT_EQ(times(lines[1]), "32412-32415");
  EXPECT_EQ(Slot(lines[1]).at("AppType"), "8");
  EXPECT_EQ(times(lines[2]), "32415-32418");
}

// The tracker ending while its writes are cut short (the file at the size
// it may reach, as on a full disk): the file is cut back to its whole
// lines, and the slots it could not take are told on standard error, since
// the trace may lie on the same disk.
TEST_F(SamplerTest, SlotsThatCannotBeWrittenAtTheEndAreToldAndLeaveWholeLines) {
  const std::string name = "tracker_slots20100622.out";
  const uintmax_t whole = wordsSlotWrittenNotepadsPending();
  std::string told;
  {
    const FileSizeLimit limit(whole + 20);
    tick(3);  // twenty bytes of Notepad's slot go out
    testing::internal::CaptureStderr();
    tracker::flushPendingSlot();
    tracker::closeSlotFile();
    told = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(std::filesystem::file_size(name), whole);
  EXPECT_EQ(slots("20100622").size(), 1u);
  EXPECT_NE(told.find(": the slots from 09:00:12 to 09:00:18 of 20100622 could not be written to "),
            std::string::npos) << told;
  // Standard error, captured into a file, meets the limit too.
  EXPECT_NE(told.find("tracker_slots20100622.out before the end"), std::string::npos) << told;
}

TEST_F(SamplerTest, AnomalousGapWritesThePendingSlotAndDropsOnlyTheGap) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tick(3);
  clk::Advance(76 * 1000000);  // more than a quarter granule: the machine slept
  tracker::processTimerPop(false, false);
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(times(lines[0]), "32409-32413");
  EXPECT_EQ(times(lines[1]), "32488-32489");
}

TEST_F(SamplerTest, GapOfAQuarterGranuleIsSampled) {
  startAt(utc(2010, 6, 22, 9, 1, 0));
  clk::Advance(75 * 1000000);
  tracker::processTimerPop(false, false);
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(times(lines[0]), "32459-32535");
}

// The clock set back, and the tracker killed before it wrote the slot after
// the set-back, then started again: the day's slot file, as the killed
// tracker left it, already holds the second the clock went back to, so the
// fold of the day measures how far it went back. More than a granule, the
// granules lived again are written again with what was worked after the
// set-back (a line of no length before a granule written last, as the
// reader needs it); measured from the slot the tracker started again with,
// the set-back would look like a correction of seconds, and the work after
// it would fold into a granule written already.
TEST_F(SamplerTest, TheSecondTheClockWentBackToIsInTheSlotFileAtOnce) {
  struct Case {
    const char* what;
    int64_t granule;
    int64_t start;        // typing in Word from here
    int wordBefore;       // seconds of it before the set-back
    int64_t backTo;       // the clock then reads this, typing in Notepad
    int killedAfter;      // seconds of it before the tracker is killed
    int startedAfter;     // seconds of it after the tracker started again
    std::string landing;  // "start-end" of a line the killed tracker left
    // The day's granule file: "start-end application" for the period a
    // line books, "start-end" for a line of no length.
    std::vector<std::string> granules;
  } cases[] = {
      {"402 s across midnight, 360-s granules", 360, utc(2010, 6, 22, 23, 54, 1), 461, utc(2010, 6, 22, 23, 55, 0),
       48, 394, "86100-86101", {"86040-86400 W", "86040-86040", "86040-86400 N"}},
      {"320 s within the day, 300-s granules", 300, utc(2010, 6, 22, 9, 0, 1), 499, utc(2010, 6, 22, 9, 3, 0), 60,
       359, "32580-32581", {"32400-32700 W", "32700-33000 W", "32400-32700 N", "32700-33000 N"}},
  };
  const std::map<std::string, std::string> shortName = {{"c:\\office\\winword.exe", "W"},
                                                        {"c:\\windows\\notepad.exe", "N"}};
  auto type = [](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      keys();
      tick();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    granularizerSettings.granuleSize = c.granule;
    const std::string day = intToString(dateOf(c.backTo));
    const std::string nextDay = intToString(nextDate(dateOf(c.backTo)));
    sim::SetForeground(word_);
    startAt(c.start);
    type(c.wordBefore);
    clk::Set(c.backTo * 1000000);
    sim::SetForeground(notepad_);
    type(c.killedAfter);
    std::vector<std::string> left;
    for (const std::string& line : slots(day)) left.push_back(times(line));
    EXPECT_NE(std::find(left.begin(), left.end(), c.landing), left.end());

    clk::Advance(1000000);
    tracker::processTimerPop(false, true);  // a new start: the slot pending at the kill is gone
    type(c.startedAfter);
    tracker::flushPendingSlot();
    SlotList list;
    Slot::readSlotFile("tracker_slots" + day + ".out", list);
    forgetPreviousGranules();
    std::ostringstream out;
    const std::string nextDayFile = "tracker_slots" + nextDay + ".out";
    for (size_t held = list.size() + 1; !list.empty() && list.size() < held;) {
      held = list.size();
      granularize(list, c.granule, false, out, nullptr, [&nextDayFile] { return depthPastMidnightOf(nextDayFile); });
    }
    std::vector<std::string> granules;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      const Slot granule(line);
      const auto app = granule.find("AppName");
      const int64_t end = granule.getEndTime();
      granules.push_back(app == granule.end() ? times(line)
                                              : std::to_string(end - c.granule) + "-" + std::to_string(end) + " " +
                                                    shortName.at(app->second));
    }
    EXPECT_EQ(granules, c.granules);
    for (const std::string& written : {day, nextDay}) std::filesystem::remove("tracker_slots" + written + ".out");
  }
}

// Summer time as in Central Europe: on 2010-03-28 02:00 became 03:00, on
// 2010-10-31 03:00 became 02:00 again, both at 01:00 UTC. Each run of Word
// goes out at the local seconds it was worked, the hour skipped holding
// none of it, the hour repeated holding it as often as it was worked there.
TEST_F(SamplerTest, SummerTimeBooksTheSecondsWorkedAtTheirLocalTimes) {
  struct ZoneWhile {
    ZoneWhile() { setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1), tzset(); }
    ~ZoneWhile() { setenv("TZ", "UTC", 1), tzset(); }
  } zone;
  struct Case {
    const char* what;
    int64_t start;                          // the first sample ends here
    std::vector<std::pair<int, int>> ticks;  // so many ticks, so many seconds apart
    std::vector<std::string> slots;         // the lines written, "start-end"
  } cases[] = {
      {"ticks over the skip at a granule boundary", utc(2010, 3, 28, 0, 58, 1), {{150, 1}},
       {"7080-7200", "10800-10831"}},
      {"a late tick over the skip", utc(2010, 3, 28, 0, 59, 31), {{1, 40}, {2, 1}},
       {"7170-7171", "7171-7200", "10800-10811", "10811-10813"}},
      {"the repeated hour the first time", utc(2010, 10, 31, 0, 10, 1), {{60, 1}}, {"7800-7861"}},
      {"the repeated hour the second time", utc(2010, 10, 31, 1, 10, 1), {{60, 1}}, {"7800-7861"}},
      {"ticks over the set-back at a granule boundary", utc(2010, 10, 31, 0, 58, 1), {{150, 1}},
       {"10680-10800", "7200-7231"}},
      {"a late tick over the set-back", utc(2010, 10, 31, 0, 59, 31), {{1, 40}, {2, 1}},
       {"10770-10800", "7200-7211", "7211-7213"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string day = intToString(dateOf(c.start));
    const size_t before = slots(day).size();
    startAt(c.start);
    for (const auto& [count, seconds] : c.ticks) {
      for (int i = 0; i < count; ++i) {
        clk::Advance(seconds * 1000000LL);
        tracker::processTimerPop(false, false);
      }
    }
    tracker::flushPendingSlot();
    const auto lines = slots(day);
    std::vector<std::string> written;
    for (size_t i = before; i < lines.size(); ++i) written.push_back(times(lines[i]));
    EXPECT_EQ(written, c.slots);
  }
}

TEST_F(SamplerTest, FlushWritesAndDiscardDrops) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tick(2);
  clk::Advance(1000000);
  tracker::processTimerPop(true, false);  // disabling: the pending slot goes out
  ASSERT_EQ(slots("20100622").size(), 1u);
  EXPECT_EQ(times(slots("20100622")[0]), "32409-32413");
  clk::Advance(60 * 1000000);
  tracker::processTimerPop(false, true);  // enabling again: nothing of the pause
  sim::SetForeground(notepad_);
  tick();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(times(lines[1]), "32472-32473");
}

TEST_F(SamplerTest, OverrideProjectIsAddedWhenTheSlotIsWritten) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tick(2);
  tracker::trayState().overrideProject = "Apollo";
  tracker::flushPendingSlot();
  const auto lines = slots("20100622");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Slot(lines[0]).at("Project"), "Apollo");
}

TEST_F(SamplerTest, SmallCursorMovesAreNoActivity) {
  startAt(utc(2010, 6, 22, 9, 0, 10));
  mouseMoves(1, POINT{0, 0});  // the last position with moves is now (0,0)
  tick();
  tracker::flushPendingSlot();
  struct Case {
    POINT to;
    bool moves;
  } cases[] = {{{3, 3}, false}, {{3, 7}, true}, {{6, 7}, false}, {{10, 7}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
    mouseMoves(2, c.to);
    tick();
    tracker::flushPendingSlot();
    const auto lines = slots("20100622");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Slot(lines.back()).count("MouseMoves"), c.moves ? 1u : 0u);
  }
}

TEST_F(SamplerTest, TheSlotFileIsRefusedWhenALinkOrFifoIsPlantedAtItsName) {
  for (auto planted : testing_support::kEveryPlanted) {
    testing_support::PlantedPath place(planted, dataFolder_ + "/tracker_slots20100622.out", desktop_.root());
    std::string why;
    EXPECT_FALSE(tracker::openSlotFile("20100622", &why));
    EXPECT_NE(why.find("tracker_slots20100622.out"), std::string::npos) << why;
    place.ExpectUntouched();
  }
  // Once the name is free again, the file is made the user's alone.
  std::string why;
  ASSERT_TRUE(tracker::openSlotFile("20100622", &why)) << why;
  EXPECT_EQ(std::filesystem::status("tracker_slots20100622.out").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SamplerTest, OwnerWindowIsRecordedAboveTheOwnedOne) {
  sim::Window dialog;
  dialog.class_name = "#32770";
  dialog.title = "Save As";
  dialog.pid = 50;
  dialog.owner = platform::win::NumberFromHandle(word_);
  dialog.rect = RECT{0, 0, 300, 200};
  const HWND saveAs = sim::AddWindow(dialog);
  sim::SetForeground(saveAs);
  startAt(utc(2010, 6, 22, 9, 0, 10));
  tracker::flushPendingSlot();
  const Slot slot(slots("20100622").at(0));
  EXPECT_EQ(slot.at("WindowText"), "Report.doc - Microsoft Word");
  EXPECT_EQ(slot.at("OwnedWindowText"), "Save As");
}

}  // namespace
}  // namespace tracker_test
