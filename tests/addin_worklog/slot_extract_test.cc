/*
 * Checks how the handler turns one tracker slot into the fields of a work log entry: the fixture
 * makes the handler through the work log makers, initializes it against a fake hub and that hub's
 * log, and terminates it when the test ends. Each case wraps its elements in a slot from 09:00 to
 * 09:05 on 11 March 2024 and compares the resulting application, description, contacts, body,
 * activity, times and project. The handler's helpers for quoting and for stripping an
 * application's name from a window title are checked directly.
 */
#include <gtest/gtest.h>

#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/worklog_makers.h"
#include "common/app_type.h"
#include "platform/locale/date_format.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_worklog/fake_work_log_hub.h"

namespace {

// Members are built in declaration order, so the hub exists before the handler; the destructor
// body runs Terminate before any member is destroyed, while the hub is still alive.
class SlotExtractTest : public AddInEnvironment {
 protected:
  SlotExtractTest() { handler.Initialize(&hub, nullptr, nullptr, &hub.log); }
  ~SlotExtractTest() override { handler.Terminate(); }

  ActivityFields Extract(const std::string& elements) {
    // 32400 and 32700 are seconds of the day: 9 × 3600 is 09:00, and 300 seconds later is 09:05.
    auto slot = SlotFields::Read("<slot><StartTime>32400</StartTime><EndTime>32700</EndTime>" + elements + "</slot>");
    EXPECT_TRUE(slot.has_value());
    ActivityFields fields;
    // Contacts and body start filled, so a case expecting an empty string shows that ExtractData
    // clears them rather than leaving what was there before.
    fields.contacts = fields.body = "left over";
    handler.ExtractData(*slot, platform::locale::FromParts(2024, 3, 11), fields);
    return fields;
  }

  // Declared before made_handler so that the handler never sees a hub that is not yet constructed.
  FakeWorkLogHub hub;
  std::shared_ptr<TallyvaneDataHandler> made_handler =
      MadeByMaker<TallyvaneDataHandler>(AddWorkLogMakers, &ServiceMakers::data_handler);
  TallyvaneDataHandler& handler = *made_handler;
};

TEST_F(SlotExtractTest, DescribesEachKindOfApplication) {
  struct Case {
    const char* elements;
    const char* application;
    const char* description;
    const char* contacts;
    const char* body;
  } cases[] = {
      {"", "Various", "Various", "", ""},
      {"<AppType>0</AppType><AppName>Calc</AppName><WindowText>Sum - Calc</WindowText>", "Calc", "\"Sum\"", "", ""},
      {"<AppType>11</AppType><AppName>Gimp</AppName><OwnedWindowText>Layers</OwnedWindowText>", "Gimp",
       "\"Layers\"", "", ""},
      {"<AppType>2</AppType><WordDocName>Report.doc</WordDocName>", "Microsoft Word", "\"Report.doc\"", "", ""},
      {"<AppType>2</AppType><WindowText>Report.doc - Microsoft Word</WindowText>", "Microsoft Word",
       "Report.doc - Microsoft Word", "", ""},
      {"<AppType>4</AppType>", "Microsoft Powerpoint", "Various", "", ""},
      {"<AppType>5</AppType><OutlookSubject>Plan</OutlookSubject><OutlookFolder>Inbox</OutlookFolder>"
       "<OutlookFrom>Ann</OutlookFrom>",
       "Microsoft Outlook (reading)", "\"Plan\" (Inbox Folder) - Ann", "Ann", ""},
      {"<AppType>5</AppType><OutlookDirection>composed</OutlookDirection><OutlookSubject>Plan</OutlookSubject>"
       "<OutlookTo>Bob</OutlookTo><OutlookFolder>Drafts</OutlookFolder>",
       "Microsoft Outlook (writing)", "\"Plan\" - Bob", "Bob", ""},
      {"<AppType>5</AppType><OutlookDirection>composed</OutlookDirection><OutlookTo>Bob</OutlookTo>",
       "Microsoft Outlook (writing)", "None - Bob", "Bob", ""},
      {"<AppType>5</AppType><OutlookDirection>composed</OutlookDirection>", "Microsoft Outlook (writing)", "Various",
       "", ""},
      {"<AppType>5</AppType><WindowText>New mail</WindowText><OutlookFolder>Outbox</OutlookFolder>",
       "Microsoft Outlook (reading)", "Composed, \"New mail\"", "", ""},
      {"<AppType>5</AppType><WindowText>Notes</WindowText><OutlookFolder>Work</OutlookFolder>",
       "Microsoft Outlook (reading)", "Work Folder, \"Notes\"", "", ""},
      {"<AppType>9</AppType><WindowText>C:\\Data</WindowText>", "Windows Explorer", "\"C:\\Data\"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    ActivityFields fields = Extract(c.elements);
    EXPECT_EQ(fields.application, c.application);
    EXPECT_EQ(fields.description, c.description);
    EXPECT_EQ(fields.contacts, c.contacts);
    EXPECT_EQ(fields.body, c.body);
  }
}

// The browsers: the quoted title stripped of the browser's names, then the
// page address in parentheses; else the site address; else, for Internet
// Explorer only, the title.
// Every kind the tracker writes has a description of its own in the
// import, not the one for programs the tracker does not know.
TEST_F(SlotExtractTest, DescribesEveryKnownKindByItsOwnRule) {
  // The bounds are inclusive, so the first and last known kinds are both checked; an application
  // of "Various" or the slot's own AppName would mean the kind fell through to the rule for
  // unknown programs.
  for (int kind = app_type::kFirstKnown; kind <= app_type::kLastKnown; ++kind) {
    SCOPED_TRACE(kind);
    const ActivityFields fields =
        Extract("<AppType>" + std::to_string(kind) + "</AppType><AppName>Unknown program</AppName>");
    EXPECT_NE(fields.application, "Unknown program");
    EXPECT_NE(fields.application, "Various");
  }
}

TEST_F(SlotExtractTest, DescribesEachBrowserPage) {
  // The URL element holds "&amp;" as the file escapes it; the expected address has the decoded
  // "&", so these cases also check that entities are decoded before the address is used.
  const std::string url = "<URL>http://intranet.example.com/budget?id=7&amp;view=2</URL>";
  const std::string address = "http://intranet.example.com/budget?id=7&view=2";
  const std::string base = "<BaseURL>intranet.example.com</BaseURL>";
  struct Browser {
    const char* type;
    const char* name;
    const char* title;  // as the browser shows it
  } browsers[] = {
      {"1", "Microsoft Internet Explorer", "Budget plan - Windows Internet Explorer"},
      {"6", "Mozilla Firefox", "Budget plan - Mozilla Firefox"},
      {"10", "Google Chrome", "Budget plan - Google Chrome"},
  };
  for (const auto& b : browsers) {
    const std::string title = std::string("<WindowText>") + b.title + "</WindowText>";
    // Only Internet Explorer falls back to its title when neither a page address nor a site
    // address is present; the other browsers then read "Various".
    const bool ie = std::string(b.type) == "1";
    struct Case {
      std::string elements;
      std::string description;
      std::string body;
    } cases[] = {
        {title + url + base, "\"Budget plan\" (" + address + ")", address},
        {"<WindowText></WindowText>" + url, " (" + address + ")", address},
        {url, " (" + address + ")", address},
        {title + base, "\"intranet.example.com\"", ""},
        {title, ie ? "\"Budget plan\"" : "Various", ""},
        {"", "Various", ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(b.name) + ": " + c.elements);
      ActivityFields fields = Extract(std::string("<AppType>") + b.type + "</AppType>" + c.elements);
      EXPECT_EQ(fields.application, b.name);
      EXPECT_EQ(fields.description, c.description);
      EXPECT_EQ(fields.body, c.body);
    }
  }
}

TEST_F(SlotExtractTest, ActivityTimesAndProject) {
  struct Case {
    const char* elements;
    bool active;
  } cases[] = {
      {"", false},
      {"<MouseMoves>0</MouseMoves><MouseMsgs>0</MouseMsgs>", false},
      {"<KeyEntry>0</KeyEntry>", true},
      {"<MouseMsgs>3</MouseMsgs>", true},
      {"<MouseMoves>x</MouseMoves>", false},
  };
  // The table shows that a KeyEntry element marks the slot active even at 0, that a MouseMsgs
  // count of 3 does too, and that zero or unreadable mouse counts do not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    EXPECT_EQ(Extract(c.elements).active, c.active);
  }
  ActivityFields fields = Extract("<Project>Acme</Project>");
  // 09:00 to 09:05 from the slot's 32400 and 32700 seconds, which gives a duration of 5 minutes.
  EXPECT_EQ(platform::locale::FormatDate(fields.startTime, "hh:mm"), "09:00");
  EXPECT_EQ(platform::locale::FormatDate(fields.endTime, "hh:mm"), "09:05");
  EXPECT_EQ(fields.duration, 5);
  EXPECT_EQ(fields.project, "Acme");
  EXPECT_EQ(Extract("").project, "");
  // Checked after the extractions above, so it only needs any of them to have logged a line
  // beginning "Override: ".
  EXPECT_TRUE(hub.Logged("Override: "));
}

TEST_F(SlotExtractTest, WrappedAndStripAppInfo) {
  // An empty string and "None" come back unchanged; any other text gets outer quotes, and quotes
  // inside it are left as they are.
  EXPECT_EQ(handler.wrapped(""), "");
  EXPECT_EQ(handler.wrapped("None"), "None");
  EXPECT_EQ(handler.wrapped("a \"b\""), "\"a \"b\"\"");
  struct Case {
    const char* title;
    const char* application;
    const char* stripped;
  } cases[] = {
      {"Report.doc - Microsoft Word", "Microsoft Word", "Report.doc"},
      {"Microsoft Word - Report.doc", "Microsoft Word", "Report.doc"},
      {"First - Microsoft Word - Last", "Microsoft Word", "First - Last"},
      {"Doc - Microsoft Word trailing", "Microsoft Word", "Doc"},
      {"Report.doc [Compatibility Mode] - Microsoft Word", "Microsoft Word", "Report.doc"},
      {"Plain title", "Microsoft Word", "Plain title"},
      {"One - Two - Three", "", "One - Three"},
  };
  // Following the table, the application's name is removed with its " - " separator wherever it
  // stands, a bracketed mode and trailing text after the name go with it, a title without the name
  // is untouched, and an empty application removes the middle segment.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(handler.StripAppInfo(c.title, c.application), c.stripped);
  }
}

}  // namespace
