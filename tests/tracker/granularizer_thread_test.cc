// The granularizer thread beside the sampler: granule files appear while the
// day goes on, and the thread stops when told.
#include "tracker/granularizer_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/granularize.h"
#include "common/slot.h"
#include "platform/win/clock.h"
#include "tracker/sampler.h"
#include "tracker/slot_file.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

class GranularizerThreadTest : public TrackerTest {
 protected:
  GranularizerThreadTest() {
    Slot::setKeyFile(std::nullopt);
    clearGranularizeStop();
    const HWND word = addProgramWindow(60, "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word");
    sim::SetForeground(word);
    clk::Set(utc(2010, 6, 22, 9, 0, 10) * 1000000);
    tracker::setSlotFileDay("20100622");
    std::string why;
    tracker::openSlotFile("20100622", &why);
  }
  ~GranularizerThreadTest() override {
    tracker::stopGranularizerThread();
    tracker::closeSlotFile();
  }

  // Granule records written so far (the header line left out).
  static size_t granuleRecords() {
    const auto lines = linesOf("tracker_granules20100622.out");
    return lines.empty() ? 0 : lines.size() - 1;
  }
};

TEST_F(GranularizerThreadTest, GranulesAppearWhileTheSamplerWrites) {
  tracker::processTimerPop(false, true);
  tracker::startGranularizerThread();
  // Twelve minutes of typing in one window, a tick a second: two granules
  // complete (idle time would be dropped).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int second = 0; second < 12 * 60; ++second) {
    clk::Advance(1000000);
    tracker::processKbdMsg(MSG{});
    tracker::processTimerPop(false, false);
    if (second % 60 == 59) tracker::flushPendingSlot();
  }
  while (granuleRecords() < 2 && std::chrono::steady_clock::now() < deadline) {
    clk::Advance(1000000);  // the thread's pauses run in clock time
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(granuleRecords(), 2u);
  tracker::flushPendingSlot();
  // The last pass keeps back the granule from 09:10 while its period runs,
  // for the next start to write whole.
  tracker::stopGranularizerThread();
  EXPECT_EQ(granuleRecords(), clk::Time() < utc(2010, 6, 22, 9, 15, 0) ? 2u : 3u);
  const Slot first(linesOf("tracker_granules20100622.out").at(1));
  EXPECT_EQ(first.at("StartTime"), "32400");
  EXPECT_EQ(first.at("AppType"), "2");
}

TEST_F(GranularizerThreadTest, StopEndsTheThreadDuringItsPause) {
  tracker::startGranularizerThread();
  const auto before = std::chrono::steady_clock::now();
  tracker::stopGranularizerThread();  // the clock stands still: only the stop ends the pause
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(linesOf("tracker_granules20100622.out").at(0), "<header></header>");
  tracker::stopGranularizerThread();  // a second stop does nothing
}

}  // namespace
}  // namespace tracker_test
