// Reports and the import before them, in the host. A scheduled report
// whose import was cancelled, found another import under way, or failed,
// stays due for the next pass of the same session and goes out once, whole;
// the
// report the user asks for comes from the work log as it stands after a
// cancel, and waits while an import runs.
#include <string>

#include "tests/addin_reports/csv_reader.h"
#include "tests/addin_reports/report_end_to_end_fixture.h"

namespace {

// Tuesday's work, a granule every five minutes from 9:00 to 11:00: lines
// enough that the import shows its progress and lets events run there.
constexpr int kTuesdaySlots = 24;

class ReportImportEndToEndTest : public ReportEndToEndTest {
 protected:
  ReportImportEndToEndTest() {
    std::ofstream day(Data("tracker_granules20240312.out"));
    day << "<header></header>\n";
    for (int i = 0; i < kTuesdaySlots; ++i) {
      const int start = 9 * 3600 + i * 300;
      day << "<slot><StartTime>" << start << "</StartTime><EndTime>" << start + 300
          << "</EndTime><AppType>2</AppType><KeyEntry>1</KeyEntry><WordDocName>Draft " << i
          << ".doc</WordDocName></slot>\n";
    }
    // The first line of the granule the tracker is still writing: the
    // import leaves it, and takes every slot before it.
    const int writing = 9 * 3600 + kTuesdaySlots * 300;
    day << "<slot><StartTime>" << writing << "</StartTime><EndTime>" << writing + 300
        << "</EndTime><AppType>8</AppType><KeyEntry>1</KeyEntry><WindowText>still written - Notepad</WindowText>"
           "</slot>\n";
  }
  // The reports of `day` in Sent Items.
  int Sent(const std::string& day) { return Count(Play("dump 'Sent Items'\n"), "Tallyvane Report " + day + ", 2024"); }
};

// What happens to the import of the session's first scheduled pass, and
// why the pass leaves the reports due, as its log line says ("" when the
// pass ends without a word: a mail's event that comes while the import
// runs finds it under way).
struct AtTheImport {
  const char* name;
  const char* rule;
  const char* why;
};
std::ostream& operator<<(std::ostream& out, const AtTheImport& a) { return out << a.name; }

class ScheduledImportTest : public ReportImportEndToEndTest, public testing::WithParamInterface<AtTheImport> {};

// On Wednesday, Monday's and Tuesday's daily reports are due and Tuesday's
// day is not imported yet. A mail arriving during the scheduled pass's
// import finds the import under way and leaves the reports to the pass
// under way; a cancel there, or an import that fails, ends the pass, and
// the next selection's pass imports whole. Either way each day goes out
// once in the session, and so does Wednesday's a day later.
TEST_P(ScheduledImportTest, TheDailyReportsGoOutInTheSameSession) {
  SetProductText(HKEY_CURRENT_USER, "Daily Report Email Address", "boss@example.com");
  SetProductText(HKEY_CURRENT_USER, "Daily Report Last Sent", "3/11/2024");
  SetDay(2);
  const std::string saved = root_ + "/saved";
  const std::string output = Play(std::string(kTwoMails) + GetParam().rule + "start\n" + kTwoSelections +
                                  "explorer select One\nclock advance 1d\nexplorer select Two\n"
                                  "outbox\noutbox save 2 '" + saved + "'\nquit\n");
  EXPECT_EQ(Count(output, "sent \"Tallyvane Report"), 3) << output;
  for (const char* day : {"Monday, March 11", "Tuesday, March 12", "Wednesday, March 13"}) {
    EXPECT_EQ(Sent(day), 1) << day;
  }
  // Tuesday's report holds the whole day: the header, its granules and the
  // note, on Wednesday a whole granule, since no tracker writes Tuesday's
  // file any more.
  EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Tuesday, March 12, 2024.csv")).size(), kTuesdaySlots + 2u);
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_EQ(Count(log, "until the next session"), 0) << log;
  const std::string held = "reports stay due until a pass whose import is complete: ";
  const int passes_held = *GetParam().why == '\0' ? 0 : 1;
  EXPECT_EQ(Count(log, held), passes_held) << log;
  EXPECT_EQ(Count(log, held + GetParam().why), passes_held) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Imports, ScheduledImportTest,
    testing::Values(AtTheImport{"AMailArrives",
                                "at ProgressBarForm 1 mail deliver subject=Three from=ann@example.com to=me@example.com\n",
                                ""},
                    AtTheImport{"Cancelled", "at ProgressBarForm 1 dialog click LoadCancel\n",
                                "the import was cancelled"},
                    // Without bookkeeping the import's first step is to
                    // look up the days' activities to rebuild its marks.
                    AtTheImport{"Failed", "fail Items Restrict times=1\n",
                                "the work log could not be brought up to date"}),
    [](const testing::TestParamInfo<AtTheImport>& info) { return info.param.name; });

// The report the user asks for on Tuesday, Tuesday's day not imported
// yet: after a cancel of its import it is made from the work log as it
// stands; OK pressed while an import runs keeps the dialog open, and once
// the import is done OK makes the report of the whole day. Nothing says
// the report could not be made.
TEST_F(ReportImportEndToEndTest, TheReportAskedForIsMadeAfterACancelAndWaitsForARunningImport) {
  SetDay(1);
  const std::string saved = root_ + "/saved";
  const std::string dialog = "click \"Create &Reports...\" window=explorer:1\ndialog pick SingleReportTypeCombo Project\n";
  const std::string output = Play("start\nexplorer folder Inbox\n" + dialog +
                                  "at ProgressBarForm 1 dialog click LoadCancel\n"
                                  "dialog click Command1\n" + dialog +
                                  "at ProgressBarForm 1 dialog click Command1 form=\"Create Reports\"\n"
                                  "click \"Refre&sh Tallyvane1\" window=explorer:1\n"
                                  "dialog click Command1 form=\"Create Reports\"\n"
                                  "outbox\noutbox save 2 '" + saved + "'\nquit\n");
  EXPECT_EQ(Count(output, "displayed \"Tallyvane Report (By Project) Tuesday, March 12, 2024\""), 2) << output;
  EXPECT_EQ(Count(output, "could not be made"), 0) << output;
  EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Tuesday, March 12, 2024.csv")).size(), kTuesdaySlots + 1u);
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_EQ(Count(log, "report made from the work log as it stands: the import was cancelled"), 1) << log;
  EXPECT_EQ(Count(log, "OK held: an import or a report is under way"), 1) << log;
}

}  // namespace
