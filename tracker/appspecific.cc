#include "tracker/appspecific.h"

#include <cctype>
#include <string>

#include "common/app_type.h"
#include "common/trace.h"
#include "tracker/app_name.h"
#include "tracker/app_titles.h"
#include "tracker/control_text.h"
#include "tracker/dde_client.h"
#include "tracker/hex_text.h"
#include "tracker/outlook_lookup.h"
#include "tracker/window_path.h"

TV_VERSION_RECORD(appspecific_cc)

namespace tracker {
namespace {

bool equalIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

void assignKeys(Slot& sample, const SlotKeys& keys) {
  for (const auto& [key, value] : keys) sample[key] = value;
}

// The first window that one of the paths leads to from `start`, or null.
template <size_t N>
HWND findFirst(HWND start, const char* const (&paths)[N]) {
  for (const char* path : paths) {
    if (HWND found = winFind(nullptr, start, path)) return found;
  }
  return nullptr;
}

// URL and, when the address has one, BaseURL.
void setAddress(Slot& sample, const std::string& address) {
  sample["URL"] = address;
  const std::string base = GetBaseURL(address);
  if (!base.empty()) sample["BaseURL"] = base;
}

// A browser whose address box is found by window paths.
template <size_t N>
void addressFromBox(Slot& sample, HWND foreground, const char* const (&paths)[N]) {
  const HWND box = findFirst(foreground, paths);
  if (box != nullptr) setAddress(sample, getControlText(box));
}

struct Application {
  const char* baseName;
  app_type::Kind appType;
  void (*extract)(Slot& sample, HWND foreground, const char* title);
};

const Application kApplications[] = {
    {"iexplore.exe", app_type::kInternetExplorer, [](Slot& s, HWND w, const char*) { FindIESpecificData(s, w); }},
    {"winword.exe", app_type::kWord, [](Slot& s, HWND w, const char* t) { FindWordSpecificData(s, t, w); }},
    {"excel.exe", app_type::kExcel, [](Slot& s, HWND, const char* t) { FindExcelSpecificData(s, t); }},
    {"powerpnt.exe", app_type::kPowerPoint, [](Slot& s, HWND, const char* t) { FindPowerPointSpecificData(s, t); }},
    {"outlook.exe", app_type::kOutlook, [](Slot& s, HWND w, const char* t) { FindOutlookSpecificData(s, t, w); }},
    {"explorer.exe", app_type::kExplorer, nullptr},
    {"notepad.exe", app_type::kNotepad, nullptr},
    {"notes.exe", app_type::kNotes, nullptr},
    {"firefox.exe", app_type::kFirefox, [](Slot& s, HWND, const char*) { FindFirefoxSpecificData(s); }},
    {"chrome.exe", app_type::kChrome, [](Slot& s, HWND w, const char*) { FindChromeSpecificData(s, w); }},
};

}  // namespace

void FindApplicationSpecificData(Slot& sample, HWND foreground, HANDLE process, const char* title) {
  TRACE_FUNCTION("[tracker]", "FindApplicationSpecificData");
  char baseName[1024] = {};
  if (GetModuleBaseName(process, nullptr, baseName, sizeof baseName - 1) == 0) {
    TRACE(3, "Failed to GetModuleBaseName for " << handleHex(process));
    return;
  }
  for (const Application& app : kApplications) {
    if (!equalIgnoringCase(baseName, app.baseName)) continue;
    sample.setNumber("AppType", app.appType);
    if (app.extract != nullptr) app.extract(sample, foreground, title != nullptr ? title : "");
    return;
  }
}

std::vector<std::string> trackedProgramNames() {
  std::vector<std::string> names;
  for (const Application& app : kApplications) names.push_back(app.baseName);
  return names;
}

std::string GetBaseURL(const std::string& address) {
  TRACE_FUNCTION("[tracker]", "GetBaseURL");
  const std::string base = baseUrlOf(address);
  if (!address.empty()) TRACE(0, "Base URL of " << address << " is " << base);
  return base;
}

void FindIESpecificData(Slot& sample, HWND foreground) {
  TRACE_FUNCTION("[tracker]", "FindIESpecificData");
  static const char* const kPaths[] = {
      "->[WorkerW]->[ReBarWindow32]->[ComboBoxEx32]->[ComboBox]->[Edit]",
      "->[WorkerW]->[ReBarWindow32]->[Address Band Root]->[ComboBoxEx32]->[ComboBox]->[Edit]",
      "->[WorkerW]->[ReBarWindow32]->[Address Band Root]->[Edit]",
  };
  addressFromBox(sample, foreground, kPaths);
}

void FindChromeSpecificData(Slot& sample, HWND foreground) {
  TRACE_FUNCTION("[tracker]", "FindChromeSpecificData");
  static const char* const kPaths[] = {"->[Chrome_AutocompleteEditView]"};
  addressFromBox(sample, foreground, kPaths);
}

void FindFirefoxSpecificData(Slot& sample) {
  TRACE_FUNCTION("[tracker]", "FindFirefoxSpecificData");
  const std::string address = ddeGetURL("firefox");
  if (!address.empty()) setAddress(sample, address);
}

void FindWordSpecificData(Slot& sample, const char* title, HWND) {
  TRACE_FUNCTION("[tracker]", "FindWordSpecificData");
  bool emailEditor = false;
  const SlotKeys keys = wordTitleKeys(title, &emailEditor);
  if (emailEditor) {
    TRACE(0, "Word is acting as email editor, windowText" << title);
    // Time spent writing a mail counts as the mail program's, whose name
    // comes from its own program file.
    sample["AppName"] = winGetAppName(winFindOutlook().c_str());
  }
  assignKeys(sample, keys);
}

void FindExcelSpecificData(Slot& sample, const char* title) { assignKeys(sample, excelTitleKeys(title)); }

void FindPowerPointSpecificData(Slot& sample, const char* title) {
  assignKeys(sample, powerPointTitleKeys(title));
}

void FindOutlookSpecificData(Slot& sample, const char* title, HWND foreground) {
  TRACE_FUNCTION("[tracker]", "FindOutlookSpecificData");
  const std::string text = title;
  const TitleDashes dashes = findTitleDashes(text);
  TRACE(0, "trailing info at " << dashes.last << " is " << text.substr(dashes.last));
  const OutlookTitle parsed = outlookTitleKeys(text);
  assignKeys(sample, parsed.keys);
  switch (parsed.window) {
    case OutlookWindow::kMain: {
      TRACE(0, "main outlook view, folder" << sample["OutlookFolder"]);
      static const char* const kSubjectPaths[] = {
          "->[rctrl_renwnd32]->[rctrl_renwnd32]->[AfxWndW]->[#32770]->Subject++[RichEdit20WPT]",
          "->[rctrl_renwnd32]->[rctrl_renwnd32]->[AfxWndW]->[AfxWndW]->[#32770]->Subject++[RichEdit20WPT]",
          "->[rctrl_renwnd32]->[rctrl_renwnd32]->[AfxWndA]->[#32770]->Subject:++[RichEdit20W]",
      };
      const HWND subjectField = findFirst(foreground, kSubjectPaths);
      if (subjectField == nullptr) return;
      sample["OutlookSubject"] = getControlText(subjectField);
      TRACE(0, "got subject " << sample["OutlookSubject"]);
      sample["OutlookDirection"] = "read";
      return;
    }
    case OutlookWindow::kMessage: {
      TRACE(0, "message view");
      // A received mail shows its "Sent:" label; a mail being written has none.
      static const char* const kSentPaths[] = {
          "->[AfxWndW]->[#32770]->[Static]Sent:",
          "->[AfxWndA]->[#32770]->[Static]Sent:",
          "->[AfxWndW]->[AfxWndW]->[#32770]->[Static]Sent:",
      };
      sample["OutlookDirection"] = findFirst(foreground, kSentPaths) != nullptr ? "read" : "composed";
      return;
    }
    case OutlookWindow::kNeither:
      TRACE(0, "neither message nor folder view");
      return;
  }
}

}  // namespace tracker
