// The settle reads what the programs on the desktop report in its process
// folder as it reads the desktop's other files: a report found there that is
// a link, a FIFO or another user's file is neither waited on nor believed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "peer_process.h"
#include "platform/win/clock.h"
#include "platform/win/process_channel.h"
#include "platform/win/sim/settle.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"
#include "tests/support/planted_path.h"
#include "tests/support/second_user.h"

namespace {

using namespace platform::win;
using testing_support::Planted;

// Far beyond any reading of the test's clock: a report holding it, once
// believed, settles its process whatever else it reported.
constexpr char kFarAhead[] = "999999999999999999\n";

// What is planted at the name of a program's paced work report: one of
// planted_path.h's, or (no `planted`) a file of another user's.
struct Case {
  const char* name;
  std::optional<Planted> planted;
};

// A paced work report planted at a serving peer's name, as another user
// could have left it while the folder was open to others: the settle,
// bounded by its own limit, ends (a FIFO is not waited on) and counts the
// peer as unsettled, telling the file. The peer settles at first: the
// planted report is what holds it.
TEST(SettleReports, AReportThatIsALinkAFifoOrAnotherUsersIsNeitherWaitedOnNorBelieved) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  const Case cases[] = {
      {"a link to a file of the user's", Planted::kLinkToFile},
      {"a link to a missing file", Planted::kDanglingLink},
      {"a FIFO", Planted::kFifo},
      {"another user's file", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::TempDesktop desktop;
    const std::string clock_file = desktop.ClockFile();
    const int64_t now = 1'710'147'600LL * 1'000'000;
    ASSERT_TRUE(clock::WriteClockFile(clock_file, now));
    clock::UseFile(clock_file);
    ::setenv("TALLYVANE_CLOCK", ("file:" + clock_file).c_str(), 1);
    const pid_t peer = tv_test::StartProgram({tv_test::PeerPath(), "serve", "Served", "Peer"});
    ::unsetenv("TALLYVANE_CLOCK");
    ASSERT_GT(peer, 0);
    HWND theirs = sim::WaitForWindow("Served", "Peer", 5000);
    ASSERT_NE(theirs, nullptr);
    ASSERT_TRUE(sim::WaitForIdle(now, 5000).empty());

    const std::string report = ProcessFile(peer, ".passes.idle");
    std::optional<testing_support::PlantedPath> planted;
    if (c.planted) {
      planted.emplace(*c.planted, report, desktop.root());
      if (*c.planted == Planted::kLinkToFile) {
        std::ofstream(std::filesystem::read_symlink(report)) << kFarAhead;
      }
    } else {
      std::ofstream(report) << kFarAhead;
      ASSERT_EQ(::chown(report.c_str(), other.uid(), other.gid()), 0);
    }
    ::testing::internal::CaptureStderr();
    const std::optional<std::vector<DWORD>> unsettled =
        testing_support::ReadWithoutWaitingOn(report, [now] { return sim::WaitForIdle(now, 100); });
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unsettled.has_value()) << "the report " << report << " was waited on";
    EXPECT_EQ(unsettled, std::vector<DWORD>{static_cast<DWORD>(peer)}) << "the planted report was believed";
    EXPECT_NE(told.find("the desktop file " + report + " is not used"), std::string::npos) << told;

    ASSERT_TRUE(PostMessage(theirs, WM_DESTROY, 0, 0));
    EXPECT_EQ(tv_test::WaitForExit(peer, 10000), 0);
  }
}

}  // namespace
