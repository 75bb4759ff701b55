// The import driver: pending days, marks, retirement and kill safety.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/fso/write_faults.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "tests/addin_worklog/work_log_fixture.h"
#include "tests/support/planted_path.h"
#include "tests/support/running_tracker.h"

namespace {

constexpr int kNine = 9 * 3600;

class SyncDataTest : public WorkLogTest {
 protected:
  // Granules of two lines sharing an end time, as "Slots Per Granule"
  // above 1 writes them, ten minutes apart.
  static std::vector<std::string> TwoLinesAGranule(int granules) {
    std::vector<std::string> lines;
    for (int g = 0; g < granules; ++g) {
      int start = kNine + 600 * g;
      lines.push_back(Word(start, start + 300, "W" + std::to_string(g) + ".doc"));
      lines.push_back(Line(start, start + 300, "<AppType>3</AppType><ExcelDocName>X" + std::to_string(g) +
                                                   ".xls</ExcelDocName>"));
    }
    return lines;
  }
};
namespace fs = std::filesystem;

std::string Retired(const std::string& granule_file) {
  std::string name = granule_file;
  name.replace(name.rfind("tracker_granules") + 16, 0, "(done)");
  return name;
}

TEST_F(SyncDataTest, TodayOnlyWithoutBookkeeping) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 600, kNine + 900, "B.doc")});
  EXPECT_EQ(import->SyncData(-5), 0);
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_EQ(History(), "20240311_33300");
  // Nothing new: nothing changes.
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_EQ(History(), "20240311_33300");
}

TEST_F(SyncDataTest, AppendedLinesAreImportedAloneByTheNextRun) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc")});
  import->SyncData(0);
  WriteGranules(today(), {Word(kNine + 300, kNine + 600, "A.doc", "<Continuation>1</Continuation>"),
                          Word(kNine + 900, kNine + 1200, "B.doc")},
                true);
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].end, "09:10");
  EXPECT_EQ(History(), "20240311_33600");
}

TEST_F(SyncDataTest, PastDaysAreRetiredOnlyOnceALaterDayHasAFile) {
  Date sunday = Day(2024, 3, 10), saturday = Day(2024, 3, 9);
  WriteGranules(saturday, {Word(kNine, kNine + 300, "Sat.doc")});
  WriteGranules(sunday, {Word(kNine, kNine + 300, "Sun.doc")});
  WriteFile(DataFile("TallyvaneHistory.out"), "|20240309_00000|20240310_00010|20240101_00100");
  Restart();  // the start finds the oldest pending day
  {
    // A tracker running since Sunday, which has not moved on to today yet,
    // its granularizer writing.
    testing_support::RunningTracker tracker;
    ASSERT_TRUE(tracker.held());
    testing_support::GranularizerWriting batch;
    ASSERT_TRUE(batch.held());
    EXPECT_EQ(import->SyncData(0), 2);
  }
  // Saturday has a later file and is retired; Sunday waits for a later
  // day, and so does its last granule, which the tracker may still write.
  EXPECT_FALSE(fs::exists(GranuleFile(saturday)));
  EXPECT_TRUE(fs::exists(Retired(GranuleFile(saturday))));
  EXPECT_TRUE(fs::exists(GranuleFile(sunday)));
  EXPECT_EQ(History(), "20240310_00010|20240101_00100");
  EXPECT_EQ(LogItems().size(), 1u);

  // With no tracker left, Sunday's last granule is whole: it is taken, and
  // Sunday stays pending for a granule its tracker kept back.
  EXPECT_EQ(import->SyncData(0), 1);
  EXPECT_TRUE(fs::exists(GranuleFile(sunday)));
  EXPECT_EQ(History(), "20240310_32700|20240101_00100");
  EXPECT_EQ(LogItems().size(), 2u);

  // Today's file appears, after the tracker that started today wrote a
  // granule it kept back into Sunday's file: Sunday is read again from its
  // mark and retired, and the complete run leaves today's entry alone.
  WriteGranules(sunday, {Word(kNine + 600, kNine + 900, "Kept.doc")}, true);
  WriteGranules(today(), {Word(kNine, kNine + 300, "Mon.doc")});
  EXPECT_EQ(import->SyncData(0), 1);
  EXPECT_FALSE(fs::exists(GranuleFile(sunday)));
  EXPECT_EQ(History(), "20240311_32700");
  EXPECT_EQ(LogItems().size(), 4u);
}

TEST_F(SyncDataTest, ReadsAtMostTheKeptDaysAfterTheClockJumps) {
  WriteGranules(Day(2024, 3, 1), {Word(kNine, kNine + 300, "Old.doc")});
  Restart();
  SetNow(2024, 9, 1, 9, 0, 0);  // half a year later
  EXPECT_EQ(import->SyncData(0), 62);
  EXPECT_EQ(LogItems().size(), 0u);
  SetNow(2024, 3, 8, 9, 0, 0);  // and back before the file's day
  EXPECT_LT(import->SyncData(0), 0);
}

TEST_F(SyncDataTest, AMalformedBookkeepingIsKeptAsideAndTheMarksRebuilt) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 600, kNine + 900, "B.doc")});
  import->SyncData(0);
  WriteFile(DataFile("TallyvaneHistory.out"), "20240311_33300|rubbish\x01");
  WriteGranules(today(), {Word(kNine + 1200, kNine + 1500, "C.doc")}, true);
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 3u);  // nothing imported twice
  EXPECT_EQ(History(), "20240311_33900");
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(DataFile("")))) {
    if (entry.path().filename().string().rfind("TallyvaneHistory.out.malformed-", 0) == 0) {
      ++kept;
      EXPECT_EQ(ReadFile(entry.path().string()), "20240311_33300|rubbish\x01");
    }
  }
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(hub->Logged("malformed bookkeeping"));
}

TEST_F(SyncDataTest, ARunThatIsEnteredAgainReturnsAtOnce) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc")});
  std::optional<int32_t> nested = -1;
  hub->projects["Acme"] = {"a.doc"};
  // The rules are asked in the middle of the run, as an event could.
  platform::ui::AtPump("ProgressBarForm", 1, [&](platform::ui::Form&) { nested = import->SyncData(0); });
  std::vector<std::string> lines;
  for (int i = 1; i < 8; ++i) lines.push_back(Word(kNine + 600 * i, kNine + 600 * i + 300, "A.doc"));
  WriteGranules(today(), lines, true);
  import->SyncData(0);
  platform::ui::ClearPumpActions();
  EXPECT_EQ(nested, std::nullopt) << "the nested call brought nothing up to date";
  EXPECT_EQ(LogItems().size(), 8u);
}

// A save that fails at any line undoes the lines of its group saved
// before it and stops the run: the work log holds the groups before it
// whole, and the next run imports the rest as an uninterrupted import
// does, nothing split or booked twice.
TEST_F(SyncDataTest, AFailedSaveUndoesItsGroup) {
  const std::vector<std::string> lines = {
      Word(kNine, kNine + 300, "A.doc"),
      Line(kNine, kNine + 300, "<AppType>3</AppType><ExcelDocName>Y.xls</ExcelDocName>"),
      Word(kNine + 300, kNine + 600, "A.doc", "<Continuation>1</Continuation>"),
      Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>Y.xls</ExcelDocName><Continuation>1</Continuation>"),
      Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>X.xls</ExcelDocName><Detail>1</Detail>"),
      Word(kNine + 600, kNine + 900, "B.doc"),
      Word(kNine + 900, kNine + 1200, "B.doc", "<Continuation>1</Continuation>")};
  WriteGranules(today(), lines);
  import->SyncData(0);
  const auto expected = Rows();
  const std::string expected_marks = History();
  // The marks each group reaches, and the work log as it stands there.
  const std::vector<std::string> marks = {"", "20240311_32700", "20240311_33000", "20240311_33300"};
  std::vector<decltype(Rows())> at_mark;
  for (size_t n : {0, 2, 5, 6}) {
    for (const auto& item : LogItems()) item->Delete();
    fs::remove(DataFile("TallyvaneHistory.out"));
    WriteGranules(today(), std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(n)));
    Restart();
    import->SyncData(0);
    at_mark.push_back(Rows());
  }
  // The saves of the lines in turn: two new items, two extended, (the
  // detail's rewrite, which is not checked), a new item, an extension. A
  // save is two calls: the item's Save, then its store once Write fired.
  const size_t group_of_save[] = {0, 0, 1, 1, 1, 2, 3};
  WriteGranules(today(), lines);
  for (int call : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14}) {
    SCOPED_TRACE(call);
    for (const auto& item : LogItems()) item->Delete();
    fs::remove(DataFile("TallyvaneHistory.out"));
    Restart();
    app->Faults().Inject("AppointmentItem", "Save", platform::outlook::Fault{440, "disk full", call, 1});
    EXPECT_EQ(import->SyncData(0), std::nullopt);
    app->Faults().Clear();
    const size_t group = group_of_save[(call - 1) / 2];
    EXPECT_EQ(Rows(), at_mark[group]);
    EXPECT_EQ(History(), marks[group]);
    import->SyncData(0);
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(History(), expected_marks);
  }
}

// A cancel after the third new line (the first progress update) finishes
// the line that shares its end, and the mark passes both.
TEST_F(SyncDataTest, ACancelFinishesTheLinesSharingItsEnd) {
  WriteGranules(today(), TwoLinesAGranule(5));
  platform::ui::AtPump("ProgressBarForm", 1, [](platform::ui::Form& form) { form.UserPressEscape(); });
  import->SyncData(0);
  platform::ui::ClearPumpActions();
  EXPECT_EQ(LogItems().size(), 4u);
  EXPECT_EQ(History(), "20240311_33300");
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 10u);
}

// A run that gives nothing says why: entered again while it runs, that
// another import is under way; stopped by the user, a cancel. Neither is a
// failure a report should wait a session for.
TEST_F(SyncDataTest, ARunThatGivesNothingSaysWhy) {
  WriteGranules(today(), TwoLinesAGranule(5));
  ImportShortfall nested = ImportShortfall::kFailed;
  platform::ui::AtPump("ProgressBarForm", 1, [&](platform::ui::Form& form) {
    EXPECT_EQ(import->SyncData(0), std::nullopt);
    nested = import->LastRunShortfall();
    form.UserPressEscape();
  });
  EXPECT_EQ(import->SyncData(0), std::nullopt);
  platform::ui::ClearPumpActions();
  EXPECT_EQ(nested, ImportShortfall::kBusy);
  EXPECT_EQ(import->LastRunShortfall(), ImportShortfall::kCancelled);
}

// The bookkeeping lost after an import (a cleaner) while the day goes on:
// the marks are rebuilt from the work log, whose groups are whole, and
// only the later granules are imported.
TEST_F(SyncDataTest, LostBookkeepingIsRebuiltFromTheWorkLog) {
  std::vector<std::string> lines = TwoLinesAGranule(3);
  lines.insert(lines.begin() + 2, Line(kNine, kNine + 300, "<AppType>8</AppType><WindowText>n</WindowText><Detail>1</Detail>"));
  WriteGranules(today(), lines);
  import->SyncData(0);
  const auto expected = Rows();
  const std::string expected_marks = History();
  ASSERT_EQ(expected.size(), 6u);

  for (const auto& item : LogItems()) item->Delete();
  fs::remove(DataFile("TallyvaneHistory.out"));
  WriteGranules(today(), std::vector<std::string>(lines.begin(), lines.begin() + 5));
  Restart();
  import->SyncData(0);
  ASSERT_EQ(LogItems().size(), 4u);
  fs::remove(DataFile("TallyvaneHistory.out"));
  WriteGranules(today(), lines);
  Restart();
  import->SyncData(0);
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(History(), expected_marks);
  EXPECT_TRUE(hub->Logged("marks rebuilt from the work log"));
}

// A bookkeeping file that cannot be replaced: the store's record keeps the
// marks, so that the import goes on and nothing is imported twice once the
// way is clear again.
TEST_F(SyncDataTest, AnUnreplaceableBookkeepingLosesNothing) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 600, kNine + 900, "B.doc")});
  // A link planted at the bookkeeping file's place is never replaced or
  // written through.
  const std::string planted_target = Temp() + "/never-written";
  fs::create_symlink(planted_target, DataFile("TallyvaneHistory.out"));
  ::testing::internal::CaptureStderr();
  import->SyncData(0);
  // Said where the user looks, with the path and the reason.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Tallyvane: the import's record cannot be replaced: " + DataFile("TallyvaneHistory.out") +
                " is a symbolic link\n");
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_FALSE(fs::exists(planted_target));
  EXPECT_TRUE(fs::is_symlink(DataFile("TallyvaneHistory.out")));
  fs::remove(DataFile("TallyvaneHistory.out"));
  Restart();
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_EQ(History(), "20240311_33300");
}

// A bookkeeping write that fails on a full disk: the reason is logged and
// told, no part-written temporary is left in the data folder, and the
// store's record keeps the marks, so nothing is imported twice.
TEST_F(SyncDataTest, AFullDiskAtTheBookkeepingIsToldAndLeavesNoTemporary) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 600, kNine + 900, "B.doc")});
  ::testing::internal::CaptureStderr();
  platform::fso::SetWriteFault(ENOSPC);
  import->SyncData(0);
  platform::fso::SetWriteFault(0);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(told.starts_with("Tallyvane: the import's record " + DataFile("TallyvaneHistory.out") +
                               " cannot be replaced: Writing failed (No space left on device): "))
      << told;
  EXPECT_TRUE(hub->Logged("SyncData error Writing failed (No space left on device): "));
  for (const auto& entry : fs::directory_iterator(fs::path(DataFile("")))) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("rad")) << entry.path();
  }
  EXPECT_EQ(LogItems().size(), 2u);
  Restart();
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_EQ(History(), "20240311_33300");
}

// One case a test: each starts from an empty work log.
class SyncDataPlantedTest : public SyncDataTest, public ::testing::WithParamInterface<testing_support::Planted> {};

TEST_P(SyncDataPlantedTest, TheBookkeepingIsNeverWrittenThroughALinkOrIntoAFifo) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 600, kNine + 900, "B.doc")});
  {
    // A link to a file it can read is set aside as unreadable bookkeeping,
    // the link itself, never what it points at.
    testing_support::PlantedPath place(GetParam(), DataFile("TallyvaneHistory.out"), Temp());
    import->SyncData(0);
    place.ExpectUntouched(/*moved_aside=*/true);
  }
  Restart();
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 2u);
  EXPECT_EQ(History(), "20240311_33300");
  EXPECT_EQ(fs::status(DataFile("TallyvaneHistory.out")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(EveryPlanted, SyncDataPlantedTest, ::testing::ValuesIn(testing_support::kEveryPlanted));

TEST_F(SyncDataTest, AMissingFormStopsAtTheFirstLineLosingNothing) {
  fs::remove(InstallFile("WorkLogForm.oft"));
  Stop();
  // A fresh store, where no form was ever published.
  fs::remove_all(fs::path(Temp()).parent_path() / "sysroot" / "profiles");
  Start();
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc")});
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 0u);
  EXPECT_EQ(History(), "");
  EXPECT_TRUE(fs::exists(GranuleFile(today())));
}

}  // namespace
