// The report's CSV file on a disk that refuses a write of its header: the
// user is told the report could not be made, as after a line that could
// not be written; never is it shown with a file that lacks its header or
// runs it into the first line.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/write_faults.h"
#include "tests/addin_reports/report_end_to_end_fixture.h"
#include "tests/addin_shared/in_process_host.h"

namespace {

// The OK first imports, its record moved into place; the next file opened
// is the CSV file. The write refused is counted from that opening: 1 the
// header's text, 2 its line end.
class CsvHeaderRefusedTest : public ReportEndToEndTest, public testing::WithParamInterface<int> {};

TEST_P(CsvHeaderRefusedTest, TheReportIsNotMadeWithAFileWithoutItsHeader) {
  bool record_in_place = false;
  int csv_writes = -1;
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run("start\nexplorer folder Tallyvane\nclick \"Create &Reports...\"\n"
             "dialog pick SingleReportTypeCombo Project\n");
    platform::win::SetWriteCheck([&](std::string_view kind, std::string_view member) {
      if (kind != "File") return platform::win::WriteCheckAnswer{};
      if (member == "Rename") record_in_place = true;
      if (member == "Open" && record_in_place && csv_writes < 0) csv_writes = 0;
      const bool refused = member == "Write" && csv_writes >= 0 && ++csv_writes == GetParam();
      return platform::win::WriteCheckAnswer{refused ? ENOSPC : 0, nullptr};
    });
    host.Run("answer ok\ndialog click Command1\nquit\n");
  }
  EXPECT_GE(csv_writes, GetParam()) << "the CSV file was never written";
  EXPECT_NE(shown.str().find("The report could not be made. Please try again."), std::string::npos) << shown.str();
  EXPECT_EQ(Files(platform::win::DataFolder(), ".csv"), std::vector<std::string>{});
  EXPECT_EQ(Files(platform::win::DataFolder(), ".tmp"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(HeaderWrites, CsvHeaderRefusedTest, testing::Values(1, 2));

}  // namespace
