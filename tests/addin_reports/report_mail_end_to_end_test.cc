// Where the scheduled report mails go, in the host: never twice for a
// period whose mark could not be stored.
#include <filesystem>
#include <string>

#include "tests/addin_reports/report_end_to_end_fixture.h"

namespace {

namespace fs = std::filesystem;

using ReportMailEndToEndTest = ReportEndToEndTest;

// A session whose registry cannot be written (its lock is a folder, as a
// hive on a read-only or full file system refuses every write) sends no
// daily report, whose pending mark it could not store; the next session,
// its registry writable, sends it once.
TEST_F(ReportMailEndToEndTest, AReportWhosePendingMarkCannotBeStoredIsNotSentTwice) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  MondaysReportDue();
  const fs::path lock = fs::path(root_) / "registry" / "HKCU.reg.lock";
  fs::remove(lock);
  fs::create_directory(lock);
  const std::string unwritable = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(unwritable, "sent \"Tallyvane Report"), 0) << unwritable;
  fs::remove(lock);

  const std::string next = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(next, "sent \"Tallyvane Report"), 1) << next;
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Monday, March 11, 2024"), 1);
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
}

}  // namespace
