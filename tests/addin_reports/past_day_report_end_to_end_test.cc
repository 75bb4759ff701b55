// The day's last granule in the work log and the reports. The user stops
// work at 17:30 and the tracker ends with the session; the next morning the
// mail program opens before any tracker runs, and its scheduled daily
// report imports the day first: with no tracker left to write the day's
// file, its last granule is whole and is in the report. The same holds on
// the day itself, and while the tracker runs, once its granularizer has
// written the granule.
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/tracker_writer_mutex.h"
#include "platform/win/sim/settle.h"
#include "platform/win/win32.h"
#include "tests/addin_reports/csv_reader.h"
#include "tests/addin_reports/report_end_to_end_fixture.h"
#include "tests/addin_shared/installed_tracker.h"

namespace {

namespace sim = platform::win::sim;

class PastDayReportEndToEndTest : public ReportEndToEndTest {
 protected:
  static constexpr int64_t kMonday1728 = kMonday18h - 1920;
  static constexpr int64_t kMonday1730 = kMonday18h - 1800;
  static constexpr int64_t kTuesday0800 = kMonday18h + 14 * 3600;

  // The day's file is the tracker's own here.
  PastDayReportEndToEndTest() {
    writing_.reset();
    std::filesystem::remove(Data("tracker_granules20240311.out"));
  }
  ~PastDayReportEndToEndTest() override { KillTrackersLeftRunning(); }

  // Monday's slots, a minute each: a document from 17:00, a spreadsheet
  // from 17:25 until `until`.
  void MondaysSlotsUntil(int until) {
    std::ofstream slots(Data("tracker_slots20240311.out"), std::ios::binary);
    for (int at = 61200; at < until; at += 60) {
      slots << "|StartTime:" << at << "|EndTime:" << at + 60
            << (at < 62700 ? "|AppName:Microsoft Word|AppType:2|KeyEntry:x|WordDocName:Plan.doc|\n"
                           : "|AppName:Microsoft Excel|AppType:3|KeyEntry:x|ExcelDocName:Costs.xls|\n");
    }
  }

  // A tracker at `clock`, until `end` ends it once `ready` holds.
  void Track(int64_t clock, const std::function<bool()>& ready, void (*end)(HWND tray, pid_t pid)) {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(clock)).c_str(), 1);
    const pid_t pid = StartTracker(root_);
    ASSERT_GT(pid, 0);
    const HWND tray = sim::WaitForWindow(kTrayClass, kTrayTitle, kTrackerWaitMs);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(WaitUntil(ready));
    end(tray, pid);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
  // Monday's tracker at `clock`, once it has written the granules before
  // 17:25, the ones before the granule it keeps back while it runs.
  void TrackMondayUntil(int64_t clock, void (*end)(HWND tray, pid_t pid)) {
    const std::string granules = Data("tracker_granules20240311.out");
    Track(clock, [&] { return Read(granules).find("<EndTime>62700</EndTime>") != std::string::npos; }, end);
  }
  static void Close(HWND tray, pid_t) { PostMessage(tray, WM_DESTROY, 0, 0); }

  // Whether no granularizer is writing a batch of granules: the append
  // mutex taken without waiting, and given back.
  static bool BetweenBatches() {
    const HANDLE mutex = CreateMutex(nullptr, FALSE, kGranuleAppendMutexName);
    const DWORD wait = mutex != nullptr ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
    const bool free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (free) ReleaseMutex(mutex);
    if (mutex != nullptr) CloseHandle(mutex);
    return free;
  }
  // The work log entered at `clock`: its dump.
  std::string EnterAt(int64_t clock) {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(clock)).c_str(), 1);
    return Play("start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  }

  // Tuesday 08:00, Monday's daily report due: the first pass sends it.
  // The report's rows, its header first.
  std::vector<std::vector<std::string>> NextMorningsReport() {
    ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kTuesday0800)).c_str(), 1);
    DailyReportsTo("3/11/2024");
    SetProductText(HKEY_CURRENT_USER, "Daily Report Period Sent", "");
    const std::string saved = root_ + "/saved";
    std::filesystem::remove_all(saved);
    const std::string output =
        Play(std::string(kTwoMails) + "start\n" + kTwoSelections + "outbox\noutbox save '" + saved + "'\nquit\n");
    EXPECT_EQ(Count(output, "sent \"Tallyvane Report"), 1) << output;
    return ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv"));
  }

  // The rows that name `what`.
  static int Rows(const std::vector<std::vector<std::string>>& csv, const std::string& what) {
    int n = 0;
    for (const auto& row : csv) {
      n += std::any_of(row.begin(), row.end(), [&](const std::string& field) { return field.find(what) != std::string::npos; });
    }
    return n;
  }
};

TEST_F(PastDayReportEndToEndTest, ATrackerClosedAt1730LeavesTheWholeDayToTheNextMorningsReport) {
  MondaysSlotsUntil(63000);
  TrackMondayUntil(kMonday1730, Close);
  ASSERT_NE(Read(Data("tracker_granules20240311.out")).find("Costs.xls"), std::string::npos);

  const auto report = NextMorningsReport();
  EXPECT_EQ(Rows(report, "Plan.doc"), 1);
  EXPECT_EQ(Rows(report, "Costs.xls"), 1);
  // The day's file stays pending until a later day's file is there.
  EXPECT_TRUE(std::filesystem::exists(Data("tracker_granules20240311.out")));
}

// Killed at 17:28, the tracker leaves the granule it kept back in its slot
// file: the next morning's report has the day up to it. The tracker started
// later that morning writes it into Monday's file; the import then takes it
// once, and Monday's file is retired.
TEST_F(PastDayReportEndToEndTest, AKilledTrackersKeptBackGranuleComesWithItsNextStartOnce) {
  MondaysSlotsUntil(62880);
  TrackMondayUntil(kMonday1728, [](HWND, pid_t pid) { ::kill(pid, SIGKILL); });
  ASSERT_EQ(Read(Data("tracker_granules20240311.out")).find("Costs.xls"), std::string::npos);

  const auto report = NextMorningsReport();
  EXPECT_EQ(Rows(report, "Plan.doc"), 1);
  EXPECT_EQ(Rows(report, "Costs.xls"), 0);

  Track(kTuesday0800, [&] { return std::filesystem::exists(Data("tracker_granules20240312.out")); }, Close);
  ASSERT_NE(Read(Data("tracker_granules20240311.out")).find("Costs.xls"), std::string::npos);
  const std::string dump = Play("start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  EXPECT_EQ(Count(dump, "Microsoft Word, \"Plan.doc\""), 1) << dump;
  EXPECT_EQ(Count(dump, "Microsoft Excel, \"Costs.xls\""), 1) << dump;
  EXPECT_EQ(Count(dump, "2024-03-11 17:25  2024-03-11 17:30"), 1) << dump;
  EXPECT_TRUE(std::filesystem::exists(Data("tracker_granules(done)20240311.out")));
}

// The tracker runs: at 17:30:01 its granularizer writes the granule that
// ended at 17:30, and the work log entered at 17:30:05 holds it.
TEST_F(PastDayReportEndToEndTest, AGranuleWrittenAt173001IsInTheWorkLogAt173005) {
  MondaysSlotsUntil(63000);
  ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday1730 + 1)).c_str(), 1);
  const pid_t pid = StartTracker(root_);
  ASSERT_GT(pid, 0);
  const HWND tray = sim::WaitForWindow(kTrayClass, kTrayTitle, kTrackerWaitMs);
  ASSERT_NE(tray, nullptr);
  // Its clock stopped, the granularizer's next pass never comes.
  const std::string granules = Data("tracker_granules20240311.out");
  ASSERT_TRUE(WaitUntil([&] { return Read(granules).find("<EndTime>63000</EndTime>") != std::string::npos && BetweenBatches(); }));
  const std::string dump = EnterAt(kMonday1730 + 5);
  Close(tray, pid);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(Count(dump, "Microsoft Word, \"Plan.doc\""), 1) << dump;
  EXPECT_EQ(Count(dump, "Microsoft Excel, \"Costs.xls\""), 1) << dump;
  EXPECT_EQ(Count(dump, "2024-03-11 17:25  2024-03-11 17:30"), 1) << dump;
}

// Work stopped at 17:35, the tracker ended at 17:40: the report made at
// 17:45 holds the 35 minutes worked, as the work log does.
TEST_F(PastDayReportEndToEndTest, TheSameDaysReportHoldsTheWholeDay) {
  MondaysSlotsUntil(63300);
  const std::string granules = Data("tracker_granules20240311.out");
  Track(kMonday1730 + 600, [&] { return Read(granules).find("<EndTime>63300</EndTime>") != std::string::npos; }, Close);
  ::setenv("TALLYVANE_CLOCK", ("manual:" + std::to_string(kMonday1730 + 900)).c_str(), 1);
  const std::string saved = root_ + "/saved";
  const std::string output = Play("start\nexplorer folder Tallyvane\nclick \"Create &Reports...\"\n"
                                  "dialog pick SingleReportTypeCombo Project\ndialog click Command1\n"
                                  "outbox save '" + saved + "'\ndump Tallyvane\nquit\n");
  const auto report = ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv"));
  ASSERT_FALSE(report.empty()) << output;
  int minutes = 0;
  for (size_t row = 1; row < report.size(); ++row) minutes += std::stoi(report[row].back());
  EXPECT_EQ(minutes, 35) << output;
  EXPECT_EQ(Count(output, "2024-03-11 17:25  2024-03-11 17:35"), 1) << output;
}

}  // namespace
