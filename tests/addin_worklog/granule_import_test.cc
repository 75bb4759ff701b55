// The import of granule lines into activity items, on small day files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "tests/addin_worklog/work_log_fixture.h"

namespace {

using GranuleImportTest = WorkLogTest;

constexpr int kNine = 9 * 3600;
std::string Continued() { return "<Continuation>1</Continuation>"; }
std::string Detailed() { return "<Detail>1</Detail>"; }

TEST_F(GranuleImportTest, PrimaryContinuationAndDetailsMakeOneItem) {
  hub->projects["Acme"] = {"report", "budget"};
  WriteGranules(today(), {Word(kNine, kNine + 300, "Report.doc"),
                          Word(kNine + 300, kNine + 600, "Report.doc", Continued()),
                          Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>Budget.xls</ExcelDocName>" + Detailed()),
                          Line(kNine + 300, kNine + 600, "<AppType>3</AppType><ExcelDocName>Budget.xls</ExcelDocName>" + Detailed())});
  EXPECT_EQ(import->SyncData(99), 0);
  auto items = LogItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Rows()[0], (Row{"[Acme] Microsoft Word, including: \"Budget.xls\"", "09:00", "09:10", "Acme"}));
  EXPECT_EQ(items[0]->Duration(), 10);
  EXPECT_EQ(items[0]->Body(), "Your activities include: \r\n\r\n\"Budget.xls\"\r\n");
  EXPECT_EQ(History(), "20240311_33000");
}

TEST_F(GranuleImportTest, TheSlotsProjectWinsUnlessItIsNoValidName) {
  hub->projects["Acme"] = {"report"};
  WriteGranules(today(), {Word(kNine, kNine + 300, "Report.doc", "<Project>Beta</Project>"),
                          Word(kNine + 600, kNine + 900, "Report.doc", "<Project>a|b</Project>"),
                          Word(kNine + 1200, kNine + 1500, "Report.doc", "<Project>&lt;New project..&gt;</Project>"),
                          Word(kNine + 1800, kNine + 2100, "Report.doc", "<Project>   </Project>")});
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].project, "Beta");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].project, "Acme") << i;
  EXPECT_TRUE(hub->Logged("refused"));
}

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    for (const auto& item : LogItems()) item->Delete();
    std::filesystem::remove(DataFile("TallyvaneHistory.out"));
    WriteGranules(today(), c.lines);
    import->SyncData(0);
    EXPECT_EQ(Rows(), c.rows);
  }
}

TEST_F(GranuleImportTest, AnOverlappingLineStartsAtTheMark) {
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
  hub->open_ids.insert(LogItems()[0]->EntryID());
  WriteGranules(today(), {Word(kNine + 300, kNine + 600, "A.doc", Continued())}, true);
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].end, "09:05");
  EXPECT_EQ(rows[1].start, "09:05");
  EXPECT_TRUE(hub->Logged("update failed with error: 3"));
}

TEST_F(GranuleImportTest, LinesPassedOverKeepTheMark) {
  std::string torn = Word(kNine + 900, kNine + 1200, "C.doc");
  torn.resize(torn.size() - 12);
  WriteGranules(today(), {Word(kNine, kNine + 300, "A.doc"),
                          Line(kNine + 300, 86401, "<AppType>2</AppType>"),
                          Line(kNine + 600, kNine + 300, "<AppType>2</AppType>"),
                          "<slot><StartTime>x</StartTime><EndTime>99999</EndTime></slot>",
                          "<slot><EndTime>33000</EndTime></slot>",
                          Word(kNine + 300, kNine + 600, std::string("bad\xff\xfe") + "name.doc"),
                          std::string(70 * 1024, 'x'),
                          torn});
  import->SyncData(0);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].subject, "Microsoft Word, \"bad\xef\xbf\xbd\xef\xbf\xbdname.doc\"");
  EXPECT_EQ(History(), "20240311_33000");
  // The torn line is read once the granularizer has finished it.
  {
    std::ifstream in(GranuleFile(today()));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.pop_back();  // the torn line has no line end yet
    std::ofstream(GranuleFile(today()), std::ios::binary) << text << "Name></slot>\n";
  }
  import->SyncData(0);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(History(), "20240311_33600");
}

TEST_F(GranuleImportTest, CancelKeepsTheLineFinishedAtTheUpdate) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(Word(kNine + 600 * i, kNine + 600 * i + 300, "D" + std::to_string(i) + ".doc"));
  WriteGranules(today(), lines);
  // The first progress update (after the 3rd new line) finds Cancel pressed.
  platform::ui::AtPump("ProgressBarForm", 1, [](platform::ui::Form& form) { form.UserPressEscape(); });
  import->SyncData(0);
  platform::ui::ClearPumpActions();
  EXPECT_EQ(LogItems().size(), 3u);
  EXPECT_EQ(History(), "20240311_33900");
  import->SyncData(0);
  EXPECT_EQ(LogItems().size(), 20u);
}

}  // namespace
