// The import of granule lines into activity items, on small day files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "tests/addin_worklog/work_log_fixture.h"

namespace {

// Runs the import over granule files written for today, on the fixture's work log and hub.
class GranuleImportTest : public WorkLogTest {
 protected:
  // The rows an import of `lines` into an empty work log gives.
  void ExpectRows(const char* name, const std::vector<std::string>& lines, const std::vector<Row>& rows) {
    SCOPED_TRACE(name);
    // Each case starts afresh: the work log is emptied and the history file removed, so the import
    // reads the file from the day's start and no item from an earlier case can be continued.
    Restart();
    for (const auto& item : LogItems()) item->Delete();
    std::filesystem::remove(DataFile("TallyvaneHistory.out"));
    WriteGranules(today(), lines);
    import->SyncData(0);
    EXPECT_EQ(Rows(), rows);
  }
};

// 09:00 in seconds of the day, 32400.
constexpr int kNine = 9 * 3600;
// Appended to a line, these mark it as a continuation of the previous granule's activity or as a
// detail of a primary.
std::string Continued() { return "<Continuation>1</Continuation>"; }
std::string Detailed() { return "<Detail>1</Detail>"; }

TEST_F(GranuleImportTest, PrimaryContinuationAndDetailsMakeOneItem) {
  hub->projects["Acme"] = {"report", "budget"};
  WriteGranules(today(), {Word(kNine, kNine + 300, "Report.doc"),
                          Word(kNine + 300, kNine + 600, "Report.doc", Continued()),
                          Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>Budget.xls</ExcelDocName>" + Detailed()),
                          Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>Budget.xls</ExcelDocName>" + Detailed())});
  // The primary makes the item, the continuation extends it to 09:10, and the two identical
  // Budget.xls details enrich it. The project is Acme because "report" matches the subject
  // Report.doc.
  EXPECT_EQ(import->SyncData(99), 0);
  auto items = LogItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Rows()[0], (Row{"[Acme] Microsoft Word, including: \"Budget.xls\"", "09:00", "09:10", "Acme"}));
  EXPECT_EQ(items[0]->Duration(), 10);
  // The detail written twice is listed only once.
  EXPECT_EQ(items[0]->Body(), "Your activities include: \r\n\r\n\"Budget.xls\"\r\n");
  // The mark is the day and the last end imported: 33000 is 09:10.
  EXPECT_EQ(History(), "20240311_33000");
}

TEST_F(GranuleImportTest, TheSlotsProjectWinsUnlessItIsNoValidName) {
  hub->projects["Acme"] = {"report"};
  // "Beta" is no known project, yet it is taken. "a|b" has a '|'. The escaped name, once
  // unescaped, is refused like the others, and "   " is blank. Every refused name falls back to
  // the keyword rule, which gives Acme.
  WriteGranules(today(), {Word(kNine, kNine + 300, "Report.doc", "<Project>Beta</Project>"),
                          Word(kNine + 600, kNine + 900, "Report.doc", "<Project>a|b</Project>"),
                          Word(kNine + 1200, kNine + 1500, "Report.doc", "<Project>&lt;New project..&gt;</Project>"),
                          Word(kNine + 1800, kNine + 2100, "Report.doc", "<Project>   </Project>")});
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].project, "Beta");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].project, "Acme") << i;
  // The hub's "refused" answer to the rejected names reaches the log.
  EXPECT_TRUE(hub->Logged("refused"));
}

// Internet Explorer is AppType 1 and Firefox AppType 6. In the Explorer case, the lines without
// KeyEntry are idle: the item runs 09:00 to 09:10, the idle granule 09:10 to 09:15 is dropped, and
// the keyed line at 09:15 starts a new item.
TEST_F(GranuleImportTest, ContinuationCases) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Row> rows;
  } cases[] = {
      {"without an item it starts one granule back",
       {Word(kNine + 300, kNine + 600, "A.doc", Continued())},
       {{"Microsoft Word, \"A.doc\"", "09:05", "09:10", "No Project"}}},
      {"an idle Internet Explorer continuation without an item is dropped",
       {Line(kNine + 300, kNine + 600, "<AppType>1</AppType><BaseURL>x.com</BaseURL>" + Continued())},
       {}},
      {"idle Internet Explorer stops after 12 minutes",
       {Line(kNine, kNine + 300, "<AppType>1</AppType><BaseURL>x.com</BaseURL>"),
        Line(kNine + 300, kNine + 600, "<AppType>1</AppType><BaseURL>x.com</BaseURL>" + Continued()),
        Line(kNine + 600, kNine + 900, "<AppType>1</AppType><BaseURL>x.com</BaseURL>" + Continued()),
        Line(kNine + 900, kNine + 1200, "<AppType>1</AppType><BaseURL>x.com</BaseURL><KeyEntry>1</KeyEntry>" + Continued())},
       {{"Microsoft Internet Explorer, \"x.com\"", "09:00", "09:10", "No Project"},
        {"Microsoft Internet Explorer, \"x.com\"", "09:15", "09:20", "No Project"}}},
      {"Firefox has no limit",
       {Line(kNine, kNine + 300, "<AppType>6</AppType><BaseURL>x.com</BaseURL>"),
        Line(kNine + 300, kNine + 600, "<AppType>6</AppType><BaseURL>x.com</BaseURL>" + Continued()),
        Line(kNine + 600, kNine + 900, "<AppType>6</AppType><BaseURL>x.com</BaseURL>" + Continued())},
       {{"Mozilla Firefox, \"x.com\"", "09:00", "09:15", "No Project"}}},
      {"a detail without an item changes nothing",
       {Line(kNine, kNine + 300, "<AppType>3</AppType><ExcelDocName>B.xls</ExcelDocName>" + Detailed())},
       {}},
  };
  // Each case runs alone on an emptied work log.
  for (const auto& c : cases) ExpectRows(c.name, c.lines, c.rows);
}

// Several activities a granule, each on a primary line of its own: a
// continuation extends its own activity's item, a detail enriches the item
// of the primary it was written for. The rows are read off the lines by
// hand: items in start order, those of one start in the order made.
TEST_F(GranuleImportTest, GranulesOfSeveralActivities) {
  // These helpers build five-minute lines with KeyEntry set; the rows show type 8 as Notepad, 3 as
  // Excel and 2 as Word.
  auto notepad = [](int start, const std::string& file, const std::string& more = "") {
    return Line(start, start + 300, "<AppType>8</AppType><KeyEntry>1</KeyEntry><WindowText>" + file +
                                        " - Notepad</WindowText>" + more);
  };
  auto excel = [](int start, const std::string& file, const std::string& more = "") {
    return Line(start, start + 300, "<AppType>3</AppType><KeyEntry>1</KeyEntry><ExcelDocName>" + file +
                                        "</ExcelDocName>" + more);
  };
  auto word = [](int start, const std::string& file, const std::string& more = "") {
    return Word(start, start + 300, file, more);
  };
  // Primaries of the coarsest level keep only the application.
  auto coarse = [](int start, int type) {
    return Line(start, start + 300, "<AppType>" + std::to_string(type) + "</AppType><KeyEntry>1</KeyEntry>");
  };
  // 32700 and 33000, 09:05 and 09:10.
  constexpr int k905 = kNine + 300, k910 = kNine + 600;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Row> rows;
  } cases[] = {
      {"one primary: continued, then a detail",
       {word(kNine, "A.doc"), word(k905, "A.doc", Continued()), excel(k905, "X.xls", Detailed())},
       {{"Microsoft Word, including: \"X.xls\"", "09:00", "09:10", "No Project"}}},
      {"two primaries, the first continued",
       {word(kNine, "Plan.doc"), notepad(kNine, "todo.txt"), word(k905, "Plan.doc", Continued()),
        notepad(k905, "notes.txt")},
       {{"Microsoft Word, \"Plan.doc\"", "09:00", "09:10", "No Project"},
        {"Notepad, \"todo.txt\"", "09:00", "09:05", "No Project"},
        {"Notepad, \"notes.txt\"", "09:05", "09:10", "No Project"}}},
      {"two primaries, the second continued",
       {word(kNine, "A.doc"), notepad(kNine, "todo.txt"), word(k905, "B.doc"),
        notepad(k905, "todo.txt", Continued())},
       {{"Microsoft Word, \"A.doc\"", "09:00", "09:05", "No Project"},
        {"Notepad, \"todo.txt\"", "09:00", "09:10", "No Project"},
        {"Microsoft Word, \"B.doc\"", "09:05", "09:10", "No Project"}}},
      {"a continuation of an activity the previous granule lacks is new",
       {word(kNine, "A.doc"), notepad(kNine, "todo.txt"), excel(k905, "X.xls", Continued()),
        word(k905, "A.doc", Continued())},
       {{"Microsoft Word, \"A.doc\"", "09:00", "09:10", "No Project"},
        {"Notepad, \"todo.txt\"", "09:00", "09:05", "No Project"},
        {"Microsoft Excel, \"X.xls\"", "09:05", "09:10", "No Project"}}},
      {"three primaries over three granules, in changing order",
       {word(kNine, "A.doc"), excel(kNine, "X.xls"), notepad(kNine, "n1"),
        excel(k905, "X.xls", Continued()), word(k905, "A.doc", Continued()), notepad(k905, "n2"),
        word(k910, "A.doc", Continued()), notepad(k910, "n2", Continued()), excel(k910, "Y.xls")},
       {{"Microsoft Word, \"A.doc\"", "09:00", "09:15", "No Project"},
        {"Microsoft Excel, \"X.xls\"", "09:00", "09:10", "No Project"},
        {"Notepad, \"n1\"", "09:00", "09:05", "No Project"},
        {"Notepad, \"n2\"", "09:05", "09:15", "No Project"},
        {"Microsoft Excel, \"Y.xls\"", "09:10", "09:15", "No Project"}}},
      {"each detail goes to its own application's primary",
       {coarse(kNine, 2), coarse(kNine, 8), coarse(kNine, 3), notepad(kNine, "todo.txt", Detailed()),
        excel(kNine, "X.xls", Detailed()), word(kNine, "A.doc", Detailed()), word(kNine, "B.doc", Detailed())},
       {{"Microsoft Word, including: \"A.doc\"", "09:00", "09:05", "No Project"},
        {"Notepad, including: \"todo.txt\"", "09:00", "09:05", "No Project"},
        {"Microsoft Excel, including: \"X.xls\"", "09:00", "09:05", "No Project"}}},
      {"a detail after a continued primary enriches the continued item",
       {coarse(kNine, 2), notepad(kNine, "todo.txt"), notepad(k905, "todo.txt", Continued()),
        coarse(k905, 2), word(k905, "A.doc", Detailed())},
       {{"Microsoft Word, Various", "09:00", "09:05", "No Project"},
        {"Notepad, \"todo.txt\"", "09:00", "09:10", "No Project"},
        {"Microsoft Word, including: \"A.doc\"", "09:05", "09:10", "No Project"}}},
  };
  for (const auto& c : cases) ExpectRows(c.name, c.lines, c.rows);
}

// Each continuation and detail checks that its item still lies in the
// work log; the work log's own id is read for that once a run, and read
// again after a read that failed.
TEST_F(GranuleImportTest, TheWorkLogIsIdentifiedOnceARun) {
  // Two continuations and one detail need the work log's id, yet it is read only once in this run.
  const std::string budget = "<AppType>3</AppType><ExcelDocName>Budget.xls</ExcelDocName>" + Detailed();
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"), Word(kNine + 300, kNine + 600, "A.doc", Continued()),
                          Line(kNine + 300, kNine + 600, budget),
                          Word(kNine + 600, kNine + 900, "A.doc", Continued())});
  import->SyncData(0);
  // The first run ends at 09:15 (33300), the item being 09:00 to 09:15.
  EXPECT_EQ(hub->calendar_id_reads, 1);
  // The read fails at the next run's first continuation: the run stops
  // before it, and the next one reads the id again and extends the item.
  WriteGranules(today(), {Word(kNine + 900, kNine + 1200, "A.doc", Continued()),
                          Word(kNine + 1200, kNine + 1500, "A.doc", Continued())},
                true);
  // One failed read: the run returns nullopt and leaves the mark at 33300, so neither new line is
  // lost.
  hub->failing_calendar_id_reads = 1;
  EXPECT_EQ(import->SyncData(0), std::nullopt);
  EXPECT_EQ(History(), "20240311_33300");
  // The failed read is counted, which makes two.
  EXPECT_EQ(hub->calendar_id_reads, 2);
  import->SyncData(0);
  EXPECT_EQ(hub->calendar_id_reads, 3);
  // The next run reads the id once more (three in all) and extends the same item through both
  // lines to 09:25.
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Microsoft Word, \"A.doc\"", "09:00", "09:25", "No Project"}}));
}

TEST_F(GranuleImportTest, AnOverlappingLineStartsAtTheMark) {
  // This run leaves the mark at 09:05 (32700).
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc")});
  import->SyncData(0);
  // The granularizer refolded the last granule: the new line reaches back
  // into time already imported.
  WriteGranules(today(), {Word(kNine + 120, kNine + 420, "B.doc", Continued())}, true);
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (Row{"Microsoft Word, \"B.doc\"", "09:05", "09:07", "No Project"}));
}

TEST_F(GranuleImportTest, AnItemOpenInAWindowGetsANewItem) {
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc")});
  import->SyncData(0);
  // With the item's id in open_ids, IsInspector says it is open, so the continuation cannot extend
  // it.
  hub->open_ids.insert(LogItems()[0]->EntryID());
  WriteGranules(today(), {Word(kNine + 300, kNine + 600, "A.doc", Continued())}, true);
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].end, "09:05");
  EXPECT_EQ(rows[1].start, "09:05");
  // The refused update is logged, and the continuation gets its own item starting at 09:05.
  EXPECT_TRUE(hub->Logged("update failed with error: 3"));
}

TEST_F(GranuleImportTest, LinesPassedOverKeepTheMark) {
  const std::string whole = Word(kNine + 900, kNine + 1200, "C.doc");
  // These lines are skipped: one ends past the day (86401), one ends before it starts, one has a
  // start that is no number, one has no start, one is 70 KB long, and the last has lost its
  // closing characters.
  std::vector<std::string> lines = {Word(kNine, kNine + 300, "A.doc"),
                                    Line(kNine + 300, 86401, "<AppType>2</AppType>"),
                                    Line(kNine + 600, kNine + 300, "<AppType>2</AppType>"),
                                    "<slot><StartTime>x</StartTime><EndTime>99999</EndTime></slot>",
                                    "<slot><EndTime>33000</EndTime></slot>",
                                    Word(kNine + 300, kNine + 600, std::string("bad\xff\xfe") + "name.doc"),
                                    std::string(70 * 1024, 'x'),
                                    whole.substr(0, whole.size() - 12)};
  WriteGranules(today(), lines);
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Bytes that are not valid UTF-8 each become U+FFFD (EF BF BD), and the line is kept.
  EXPECT_EQ(rows[1].subject, "Microsoft Word, \"bad\xef\xbf\xbd\xef\xbf\xbdname.doc\"");
  // The mark stays at the last good line, the bad-name line ending 09:10 (33000), so the torn line
  // is read again next time.
  EXPECT_EQ(History(), "20240311_33000");
  // The torn line is read once the granularizer has finished it.
  lines.back() = whole;
  WriteGranules(today(), lines);
  import->SyncData(0);
  EXPECT_EQ(Rows().size(), 3u);
  // Completed, the C.doc line (09:15 to 09:20) is imported and the mark moves to 33600.
  EXPECT_EQ(History(), "20240311_33600");
}

TEST_F(GranuleImportTest, CancelKeepsTheLineFinishedAtTheUpdate) {
  std::vector<std::string> lines;
  // Twenty five-minute lines, ten minutes apart.
  for (int i = 0; i < 20; ++i) lines.push_back(Word(kNine + 600 * i, kNine + 600 * i + 300, "D" + std::to_string(i) + ".doc"));
  WriteGranules(today(), lines);
  // The first progress update (after the 3rd new line) finds Cancel pressed.
  platform::ui::AtPump("ProgressBarForm", 1, [](platform::ui::Form& form) { form.UserPressEscape(); });
  import->SyncData(0);
  // Cleared so that the second run goes to the end.
  platform::ui::ClearPumpActions();
  EXPECT_EQ(LogItems().size(), 3u);
  // The mark is the end of the third line, 09:25 (32400 + 1200 + 300 = 33900).
  EXPECT_EQ(History(), "20240311_33900");
  import->SyncData(0);
  // The second run resumes after the mark: 17 new items, none doubled.
  EXPECT_EQ(LogItems().size(), 20u);
}

}  // namespace
