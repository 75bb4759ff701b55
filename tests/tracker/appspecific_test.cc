// Every application kind yields its keys from the simulated desktop.
#include "tracker/appspecific.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "common/app_type.h"
#include "tracker/dde_client.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

using Keys = std::map<std::string, std::string>;
namespace sim = platform::win::sim;

class AppSpecificTest : public TrackerTest {
 protected:
  AppSpecificTest() { tracker::ddeInit(); }
  ~AppSpecificTest() override { tracker::ddeTerm(); }

  // The keys FindApplicationSpecificData gives for the program's window.
  Keys keysOf(DWORD pid, HWND window, const std::string& title) {
    Slot sample;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    tracker::FindApplicationSpecificData(sample, window, process, title.c_str());
    CloseHandle(process);
    return Keys(sample.begin(), sample.end());
  }

  // A chain of children below `top`, by class; returns the last.
  HWND addChain(HWND top, std::initializer_list<const char*> classes) {
    HWND at = top;
    for (const char* name : classes) at = addChild(at, name, "");
    return at;
  }
};

TEST_F(AppSpecificTest, EveryApplicationKindYieldsItsKeys) {
  setMachineValue("Software\\Microsoft\\Office\\11.0\\Outlook\\InstallRoot", "Path", "C:\\Office\\");
  sim::VersionResource outlookVersion;
  outlookVersion.string_tables["040904b0"]["FileDescription"] = "Microsoft Office Outlook";
  sim::SetVersionResource("C:\\Office\\OUTLOOK.EXE", outlookVersion);
  sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", false,
                     "\"https://news.example/today\",\"News\",\"\""});

  struct Case {
    std::string name, path, className, title;
    std::function<void(HWND)> furnish;  // adds the program's controls
    Keys keys;
  } cases[] = {
      {"Internet Explorer", "C:\\IE\\IEXPLORE.EXE", "IEFrame", "Wiki - Windows Internet Explorer",
       [&](HWND w) {
         sim::SetControlText(addChain(w, {"WorkerW", "ReBarWindow32", "Address Band Root", "Edit"}),
                             "http://intranet.example:8080/wiki/Page");
       },
       {{"AppType", "1"}, {"URL", "http://intranet.example:8080/wiki/Page"},
        {"BaseURL", "http://intranet.example:8080"}}},
      {"Internet Explorer, empty address box", "C:\\IE\\iexplore.exe", "IEFrame", "Blank",
       [&](HWND w) { addChain(w, {"WorkerW", "ReBarWindow32", "ComboBoxEx32", "ComboBox", "Edit"}); },
       {{"AppType", "1"}, {"URL", ""}}},
      {"Internet Explorer, hung", "C:\\IE\\iexplore.exe", "IEFrame", "Hung",
       [&](HWND w) {
         const HWND box = addChain(w, {"WorkerW", "ReBarWindow32", "Address Band Root", "Edit"});
         sim::SetControlText(box, "http://never.example/");
         sim::SetHung(box, true);
       },
       {{"AppType", "1"}, {"URL", ""}}},
      {"Chrome", "C:\\Chrome\\chrome.exe", "Chrome_WidgetWin_1", "New Tab",
       [&](HWND w) { sim::SetControlText(addChain(w, {"Chrome_AutocompleteEditView"}), "about:blank"); },
       {{"AppType", "10"}, {"URL", "about:blank"}}},
      {"Firefox", "C:\\Firefox\\firefox.exe", "MozillaUIWindowClass", "News - Mozilla Firefox", nullptr,
       {{"AppType", "6"}, {"URL", "https://news.example/today"}, {"BaseURL", "https://news.example"}}},
      {"Word document", "C:\\Office\\WINWORD.EXE", "OpusApp", "Report.doc - Microsoft Word", nullptr,
       {{"AppType", "2"}, {"WordDocName", "Report.doc"}}},
      {"Word as e-mail editor", "C:\\Office\\WINWORD.EXE", "OpusApp", "Plans - Message", nullptr,
       {{"AppType", "5"}, {"AppName", "Microsoft Office Outlook"}, {"OutlookView", "message"},
        {"OutlookDirection", "composed"}, {"OutlookSubject", "Plans"}}},
      {"Excel", "C:\\Office\\EXCEL.EXE", "XLMAIN", "Microsoft Excel - Budget.xls", nullptr,
       {{"AppType", "3"}, {"ExcelDocName", "Budget.xls"}}},
      {"PowerPoint", "C:\\Office\\POWERPNT.EXE", "PP11FrameClass", "Microsoft PowerPoint - [Talk.ppt]", nullptr,
       {{"AppType", "4"}, {"PPTDocName", "Talk.ppt"}}},
      {"Outlook reading pane", "C:\\Office\\OUTLOOK.EXE", "rctrl_renwnd32", "Inbox - Microsoft Outlook",
       [&](HWND w) {
         const HWND dialog = addChain(w, {"rctrl_renwnd32", "rctrl_renwnd32", "AfxWndW", "#32770"});
         addChild(dialog, "Static", "Subject");
         sim::SetControlText(addChild(dialog, "RichEdit20WPT", ""), "Budget review");
       },
       {{"AppType", "5"}, {"OutlookView", "main"}, {"OutlookFolder", "Inbox"},
        {"OutlookSubject", "Budget review"}, {"OutlookDirection", "read"}}},
      {"Outlook folder without reading pane", "C:\\Office\\OUTLOOK.EXE", "rctrl_renwnd32",
       "Sent Items - Microsoft Outlook", nullptr,
       {{"AppType", "5"}, {"OutlookView", "main"}, {"OutlookFolder", "Sent Items"}}},
      {"Outlook received mail", "C:\\Office\\OUTLOOK.EXE", "rctrl_renwnd32", "RE: Plans - Message (HTML)",
       [&](HWND w) { addChild(addChain(w, {"AfxWndW", "#32770"}), "Static", "Sent:"); },
       {{"AppType", "5"}, {"OutlookView", "message"}, {"OutlookSubject", "RE: Plans"},
        {"OutlookDirection", "read"}}},
      {"Outlook mail being written", "C:\\Office\\OUTLOOK.EXE", "rctrl_renwnd32", "Plans - Message",
       [&](HWND w) { addChain(w, {"AfxWndW", "#32770"}); },
       {{"AppType", "5"}, {"OutlookView", "message"}, {"OutlookSubject", "Plans"},
        {"OutlookDirection", "composed"}}},
      {"Outlook calendar", "C:\\Office\\OUTLOOK.EXE", "rctrl_renwnd32", "Calendar - Microsoft Office Outlook",
       nullptr, {{"AppType", "5"}, {"OutlookView", "neither"}}},
      {"Explorer", "C:\\Windows\\explorer.exe", "CabinetWClass", "Documents", nullptr, {{"AppType", "9"}}},
      {"Notepad", "C:\\Windows\\NOTEPAD.EXE", "Notepad", "todo.txt - Notepad", nullptr, {{"AppType", "8"}}},
      {"Notes", "C:\\Notes\\notes.exe", "NOTES", "Mail", nullptr, {{"AppType", "7"}}},
      {"unknown program", "C:\\Tools\\calc.exe", "Calc", "Calculator", nullptr, {}},
  };
  DWORD pid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND window = addProgramWindow(++pid, c.path, c.className, c.title);
    if (c.furnish) c.furnish(window);
    EXPECT_EQ(keysOf(pid, window, c.title), c.keys);
  }
}

// The import describes the known kinds and no other: each program of the
// tracker's table gives a kind of its own among them.
TEST_F(AppSpecificTest, EveryTrackedProgramGivesAKnownKindOfItsOwn) {
  std::set<int> kinds;
  DWORD pid = 300;
  for (const std::string& program : tracker::trackedProgramNames()) {
    SCOPED_TRACE(program);
    const HWND window = addProgramWindow(++pid, "C:\\Programs\\" + program, "Frame", "Title");
    const int kind = std::stoi(keysOf(pid, window, "Title").at("AppType"));
    EXPECT_GE(kind, app_type::kFirstKnown);
    EXPECT_LE(kind, app_type::kLastKnown);
    EXPECT_TRUE(kinds.insert(kind).second) << "kind " << kind << " given twice";
  }
  EXPECT_EQ(kinds.size(), static_cast<size_t>(app_type::kLastKnown - app_type::kFirstKnown + 1));
}

TEST_F(AppSpecificTest, FirefoxWithoutAnAnswerGivesNoAddress) {
  sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", true, ""});
  const HWND window = addProgramWindow(200, "C:\\Firefox\\firefox.exe", "MozillaUIWindowClass", "Firefox");
  EXPECT_EQ(keysOf(200, window, "Firefox"), (Keys{{"AppType", "6"}}));
}

TEST_F(AppSpecificTest, UnreadableBaseNameGivesNothing) {
  sim::Process process;
  process.pid = 300;
  process.path = "C:\\Office\\WINWORD.EXE";
  process.base_unreadable = true;
  sim::AddProcess(process);
  EXPECT_TRUE(keysOf(300, nullptr, "Report.doc - Microsoft Word").empty());
}

}  // namespace
}  // namespace tracker_test
