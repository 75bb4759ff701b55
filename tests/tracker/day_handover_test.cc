// Midnight between the sampler and a monitoring granularizer run: the run's
// pass may come after midnight but before the sampler's first tick of the
// new day, which still writes the old day's last slot. The test takes the
// turns of both in a set order on one thread.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "common/granularize_run.h"
#include "common/slot.h"
#include "platform/win/clock.h"
#include "tracker/sampler.h"
#include "tracker/slot_file.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

class DayHandoverTest : public TrackerTest, public ::testing::WithParamInterface<bool> {
 protected:
  DayHandoverTest() {
    Slot::setKeyFile(std::nullopt);
    word_ = addProgramWindow(60, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    excel_ = addProgramWindow(61, "C:\\Office\\EXCEL.EXE", "XLMAIN", "Microsoft Excel - Book1.xls");
  }
  ~DayHandoverTest() override { tracker::closeSlotFile(); }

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
};

// With the new day's slot file still to come (a usual midnight), and with it
// there already (the clock went back across midnight and forth again), the
// old day's last slot goes into the old day's granule file.
TEST_P(DayHandoverTest, OldDaysLastSlotWrittenAfterMidnightStaysInTheOldDay) {
  if (GetParam()) {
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
  tick();  // writes Excel's slot to the old day's file, then opens the new day's
  run.pass();
  pauseAfterPass(run);
  while (clk::Time() < utc(2010, 6, 23, 0, 5, 0)) tick();  // the new day's first granule is over
  tracker::flushPendingSlot();
  run.pass();
  // The day's slots begin before the one already there ends, as after the
  // clock went back: that step back ends a pass, and the next one goes on.
  if (GetParam()) run.pass();

  const std::string oldDay = fileText("tracker_granules20100622.out");
  const std::string newDay = fileText("tracker_granules20100623.out");
  EXPECT_NE(oldDay.find("Book1.xls"), std::string::npos) << oldDay;
  EXPECT_EQ(newDay.find("Book1.xls"), std::string::npos) << newDay;
  EXPECT_NE(newDay.find("Report.doc"), std::string::npos) << newDay;
}

INSTANTIATE_TEST_SUITE_P(NewDaysSlotFile, DayHandoverTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThereAlready" : "StillToCome"; });

}  // namespace
}  // namespace tracker_test
