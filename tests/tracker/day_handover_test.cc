// Midnight between the sampler and a monitoring granularizer run: the run's
// pass may come after midnight but before the sampler's first tick of the
// new day, which still writes the old day's last slot. The test takes the
// turns of both in a set order on one thread.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "common/granularize.h"
#include "common/granularize_run.h"
#include "common/slot.h"
#include "platform/win/clock.h"
#include "platform/win/write_faults.h"
#include "tracker/sampler.h"
#include "tracker/slot_file.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

struct Handover {
  bool newDaysFileThere;   // the clock went back across midnight and forth again
  bool oldDaysLastRefused;  // the old day's last slot refused for a while (a full disk)
};

class DayHandoverTest : public TrackerTest, public ::testing::WithParamInterface<Handover> {
 protected:
  DayHandoverTest() {
    Slot::setKeyFile(std::nullopt);
    word_ = addProgramWindow(60, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    excel_ = addProgramWindow(61, "C:\\Office\\EXCEL.EXE", "XLMAIN", "Microsoft Excel - Book1.xls");
    platform::win::SetWriteCheck([this](std::string_view kind, std::string_view member) {
      platform::win::WriteCheckAnswer answer;
      if (kind == "File" && member == "Write" && refused_ > 0) {
        --refused_;
        answer.error = ENOSPC;
      }
      return answer;
    });
  }
  ~DayHandoverTest() override {
    platform::win::SetWriteCheck(nullptr);
    tracker::closeSlotFile();
  }

  // A second of typing in the foreground window.
  static void tick() {
    clk::Advance(1000000);
    tracker::processKbdMsg(MSG{});
    tracker::processTimerPop(false, false);
  }

  // The pause between passes runs in clock time: the clock moves on until
  // the pause is over.
  static void pauseAfterPass(GranularizeRun& run) {
    std::future<void> paused = std::async(std::launch::async, [&run] { run.pauseAfterPass(); });
    while (paused.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) clk::Advance(1000000);
    paused.get();
  }

  static std::string fileText(const std::string& name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  HWND word_;
  HWND excel_;
  int refused_ = 0;  // file writes to refuse from now on
};

// With the new day's slot file still to come (a usual midnight), with it
// there already (the clock went back across midnight and forth again), and
// with the old day's last slot refused at first, the old day's last slot
// goes into the old day's granule file.
TEST_P(DayHandoverTest, OldDaysLastSlotWrittenAfterMidnightStaysInTheOldDay) {
  if (GetParam().newDaysFileThere) {
    std::ofstream("tracker_slots20100623.out") << "|StartTime:0|EndTime:60|AppName:Microsoft Word|KeyEntry:x|\n";
  }
  sim::SetForeground(word_);
  clk::Set(utc(2010, 6, 22, 23, 59, 0) * 1000000);
  tracker::setSlotFileDay("20100622");
  std::string why;
  ASSERT_TRUE(tracker::openSlotFile("20100622", &why)) << why;
  tracker::processTimerPop(false, true);

  GranularizeOptions options;
  options.outputFileName = "tracker_granules%d.out";
  options.monitorInterval = 10;
  GranularizeRun run(options, KeyTableChoice::kKeepCurrent);
  run.start();
  for (int second = 0; second < 10; ++second) tick();
  sim::SetForeground(excel_);
  for (int second = 0; second < 49; ++second) tick();
  run.pass();  // 23:59:59: Word's slot is in the file, Excel's, the most of the granule, is pending
  pauseAfterPass(run);
  ASSERT_EQ(clk::Time() / 86400, utc(2010, 6, 23, 0, 0, 0) / 86400);

  run.pass();  // after midnight, before the sampler's first tick of the day
  pauseAfterPass(run);
  sim::SetForeground(word_);
  if (GetParam().oldDaysLastRefused) {
    refused_ = 2;  // Excel's slot, and again as the sampler leaves the day
    tick();
    run.pass();  // the old day still waits for its last slot
    pauseAfterPass(run);
  }
  tick();  // writes Excel's slot to the old day's file, then opens the new day's
  run.pass();
  pauseAfterPass(run);
  while (clk::Time() < utc(2010, 6, 23, 0, 5, 0)) tick();  // the new day's first granule is over
  tracker::flushPendingSlot();
  run.pass();
  // The day's slots begin before the one already there ends, as after the
  // clock went back: that step back ends a pass, and the next one goes on.
  if (GetParam().newDaysFileThere) run.pass();

  const std::string oldDay = fileText("tracker_granules20100622.out");
  const std::string newDay = fileText("tracker_granules20100623.out");
  EXPECT_NE(oldDay.find("Book1.xls"), std::string::npos) << oldDay;
  EXPECT_EQ(newDay.find("Book1.xls"), std::string::npos) << newDay;
  EXPECT_NE(newDay.find("Report.doc"), std::string::npos) << newDay;
}

INSTANTIATE_TEST_SUITE_P(Midnight, DayHandoverTest,
                         ::testing::Values(Handover{false, false}, Handover{true, false}, Handover{false, true}),
                         [](const auto& info) {
                           return std::string(info.param.newDaysFileThere ? "NewDaysFileThereAlready"
                                                                          : "NewDaysFileStillToCome") +
                                  (info.param.oldDaysLastRefused ? "OldDaysLastRefusedAtFirst" : "");
                         });

class EarlierDayRunTest : public TrackerTest {
 protected:
  ~EarlierDayRunTest() override { setSlotWriterDay(0); }
};

// A run started again after midnight keeps to the day whose slots the
// writer still holds (its writes failed). That day's granule file keeps the
// granules it holds until the day written anew from its slot file takes its
// place: a slot file that cannot be read (a folder in its place) costs none
// of them.
TEST_F(EarlierDayRunTest, KeepsTheDaysGranulesUntilItsDraftTakesTheirPlace) {
  const std::string written =
      "<header></header>\n"
      "<slot><StartTime>86100</StartTime><EndTime>86400</EndTime><AppName>Microsoft Word</AppName></slot>\n";
  std::ofstream("tracker_granules20100622.out") << written;
  std::filesystem::create_directory("tracker_slots20100622.out");
  clk::Set(utc(2010, 6, 23, 0, 1, 0) * 1000000);
  setSlotWriterDay(20100622);

  GranularizeOptions options;
  options.outputFileName = "tracker_granules%d.out";
  options.monitorInterval = 10;
  {
    GranularizeRun run(options, KeyTableChoice::kKeepCurrent);
    run.start();
    run.pass();
  }
  std::ifstream in("tracker_granules20100622.out");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written);
}

}  // namespace
}  // namespace tracker_test
