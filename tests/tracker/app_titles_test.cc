#include "tracker/app_titles.h"

#include <gtest/gtest.h>

namespace tracker {
namespace {

enum class App { kWord, kExcel, kPowerPoint, kOutlook };

SlotKeys keysOf(App app, const std::string& title) {
  bool editor = false;
  switch (app) {
    case App::kWord: return wordTitleKeys(title, &editor);
    case App::kExcel: return excelTitleKeys(title);
    case App::kPowerPoint: return powerPointTitleKeys(title);
    case App::kOutlook: return outlookTitleKeys(title).keys;
  }
  return {};
}

TEST(AppTitles, TitlesGiveTheirKeys) {
  const SlotKeys editorKeys = {{"AppType", "5"}, {"OutlookView", "message"},
                               {"OutlookDirection", "composed"}};
  auto editor = [&](const std::string& subject) {
    SlotKeys k = editorKeys;
    k.push_back({"OutlookSubject", subject});
    return k;
  };
  struct Case {
    App app;
    std::string title;
    SlotKeys keys;
  } cases[] = {
      {App::kWord, "Report.doc - Microsoft Word", {{"WordDocName", "Report.doc"}}},
      {App::kWord, "Report.doc [Compatibility Mode] - Microsoft Word",
       {{"WordDocName", "Report.doc [Compatibility Mode]"}}},
      {App::kWord, "Plan.doc - Microsoft Word - Beta", {{"WordDocName", "Plan.doc"}}},
      {App::kWord, "Microsoft Word", {{"WordDocView", "false"}}},
      {App::kWord, "", {{"WordDocView", "false"}}},
      {App::kWord, "Meeting notes - Message", editor("Meeting notes")},
      {App::kWord, "RE: Plans - Message (HTML) - Microsoft Word", editor("RE: Plans")},
      {App::kWord, "Untitled Message", editor("Untitled")},
      {App::kWord, "Untitled Message - Microsoft Word", editor("Untitled")},
      // A dash in the first position is never taken, so nothing comes before it.
      {App::kWord, "- Message", editor("Untitled")},
      {App::kExcel, "Microsoft Excel - Budget.xls", {{"ExcelDocName", "Budget.xls"}}},
      {App::kExcel, "Microsoft Excel - Budget.xls  [Shared]", {{"ExcelDocName", "Budget.xls  "}}},
      {App::kExcel, "Microsoft Excel", {{"ExcelDocView", "false"}}},
      {App::kExcel, "Mail - Excel", {{"ExcelDocView", "false"}}},
      {App::kPowerPoint, "Microsoft PowerPoint - [Talk.ppt]", {{"PPTDocName", "Talk.ppt"}}},
      {App::kPowerPoint, "Microsoft PowerPoint - Talk.ppt", {{"PPTDocName", "Talk.ppt"}}},
      {App::kPowerPoint, "Microsoft PowerPoint - []", {{"PPTDocName", ""}}},
      {App::kPowerPoint, "PowerPoint", {{"PPTDocView", "false"}}},
      {App::kOutlook, "Inbox - Microsoft Outlook", {{"OutlookView", "main"}, {"OutlookFolder", "Inbox"}}},
      {App::kOutlook, "RE: Plans - Message (HTML)",
       {{"OutlookView", "message"}, {"OutlookSubject", "RE: Plans"}}},
      {App::kOutlook, "A - B - Message", {{"OutlookView", "message"}, {"OutlookSubject", "A - B"}}},
      {App::kOutlook, "Calendar - Microsoft Office Outlook", {{"OutlookView", "neither"}}},
      {App::kOutlook, "- Microsoft Outlook", {{"OutlookView", "neither"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(keysOf(c.app, c.title), c.keys);
  }
}

TEST(AppTitles, WordTellsTheEmailEditorApart) {
  bool editor = true;
  wordTitleKeys("Report.doc - Microsoft Word", &editor);
  EXPECT_FALSE(editor);
  wordTitleKeys("Meeting notes - Message", &editor);
  EXPECT_TRUE(editor);
}

TEST(AppTitles, BaseUrlIsSchemeAndHost) {
  struct Case {
    std::string address, base;
  } cases[] = {
      {"http://user@host.example:8080/path/page?q=1", "http://user@host.example:8080"},
      {"https://host.example", "https://host.example"},
      {"file:///c:/docs/a.html", "file://"},
      {"about:blank", ""},
      {"c:\\docs\\a.html", ""},
      {"host.example/path", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(baseUrlOf(c.address), c.base);
  }
}

}  // namespace
}  // namespace tracker
