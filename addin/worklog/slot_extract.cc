// What one granule line says of an activity: its application and
// description by the application's kind, its people, times, duration,
// project and whether the user was active.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/whole_number.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "common/app_type.h"
#include "platform/locale/date_format.h"

namespace {

// Removes every occurrence, searching again from the start after each cut, so pieces joined by a
// cut are caught too; an empty `what` is skipped, since it would match forever.
void EraseAll(std::string& text, const std::string& what) {
  for (size_t at; !what.empty() && (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// A value counts as absent when it is empty or equals the unknown text a missing key reads as.
bool Missing(const std::string& text, const std::string& unknown) { return text.empty() || text == unknown; }

}  // namespace

// Only known text is quoted, so later Missing checks still see an absent value as absent; for
// example Report becomes "Report" with the quotes.
std::string TallyvaneDataHandler::wrapped(const std::string& towrap) {
  const std::string& unknown = Required(main_->Strings()).mUnknownString;
  return Missing(towrap, unknown) ? towrap : "\"" + towrap + "\"";
}

// Drops the application name from a window title. For "Budget.xlsx - Excel - Shared" with Excel,
// the text before " - Excel" is kept and the tail from its next " - " is added back, giving
// "Budget.xlsx - Shared". A title that starts with "Excel - " loses that prefix instead.
std::string TallyvaneDataHandler::StripAppInfo(const std::string& description, const std::string& application) {
  std::string result = description;
  const std::string joined = " - " + application;
  size_t at = description.find(joined);
  if (at != std::string::npos) {
    result = description.substr(0, at);
    std::string tail = description.substr(at + joined.size());
    size_t dash = tail.find(" - ");
    if (dash != std::string::npos) result += tail.substr(dash);
  } else if (description.rfind(application + " - ", 0) == 0) {
    EraseAll(result, application + " - ");
  }
  EraseAll(result, " [Compatibility Mode]");
  return result;
}

// Each read runs as its own guarded step, so one bad key does not stop the others. The
// application's kind picks one of the rules below to build the application and description.
void TallyvaneDataHandler::ExtractData(const SlotFields& objXML, Date dayDate, ActivityFields& fields) {
  GuardedSteps steps(log_, mTraceInfo, "ExtractData error ", " ", mStepLabel);
  TallyvaneStrings& s = Required(main_->Strings());
  const std::string& unknown = s.mUnknownString;
  auto text = [&](const char* key) -> const std::string& { return objXML.Text(key); };
  auto present = [&](const char* key) { return text(key) != unknown; };

  // Only some rules set contacts and body, so they are cleared first rather than carrying over
  // from an earlier line.
  fields.contacts.clear();
  fields.body.clear();
  fields.active = false;
  int32_t count = 0;
  if (present("MouseMoves")) steps.Run([&] { count = WholeNumber(text("MouseMoves")); });
  if (present("MouseMsgs")) {
    steps.Run([&] {
      // The sum is taken in 64 bits; a sum past the 32-bit range leaves the count at the mouse
      // moves alone.
      int64_t sum = int64_t{count} + WholeNumber(text("MouseMsgs"));
      if (sum <= INT32_MAX) count = static_cast<int32_t>(sum);
    });
  }
  // Any key entry, or any mouse activity, marks the slot active.
  if (present("KeyEntry") || count > 0) {
    steps.Trace("Active slot");
    fields.active = true;
  }

  int32_t kind = 0;
  steps.Run([&] { kind = WholeNumber(text("AppType")); });

  // Windows-title kinds. When second_choice is set, the owned window's title is used if the main
  // title is absent, which only the default kind asks for.
  auto title_rule = [&](const std::string& application, bool second_choice) {
    fields.description = wrapped(StripAppInfo(text("WindowText"), application));
    if (second_choice && Missing(fields.description, unknown)) {
      fields.description = wrapped(StripAppInfo(text("OwnedWindowText"), application));
    }
  };
  // The document name is quoted; without one, the raw window title is kept unquoted.
  auto office_rule = [&](const char* document_key) {
    fields.description = wrapped(text(document_key));
    if (Missing(fields.description, unknown)) fields.description = text("WindowText");
  };
  // The order is the URL, then the base URL, then the title (Internet Explorer only), then the
  // "various" text. For example, title "Home - Chrome" with URL x gives "Home" in quotes followed
  // by (x).
  auto browser_rule = [&](const std::string& name) {
    std::string title = present("WindowText") ? text("WindowText") : "";
    fields.application = name;
    if (kind == app_type::kInternetExplorer) {
      steps.Trace("SyncData: IE, URL: " + text("URL") + "base: " + text("BaseURL"));
      // Internet Explorer titles may carry either of its two names, so both are stripped.
      title = StripAppInfo(StripAppInfo(title, s.mApplicationIE), s.mApplicationIE7);
    }
    if (present("URL")) {
      if (kind == app_type::kInternetExplorer) {
        steps.Trace("Use URL");
      } else {
        title = StripAppInfo(title, name);
      }
      // Only the title is quoted: a description whose last quote ends it is
      // taken for an Office document's name.
      fields.description = wrapped(title) + " (" + text("URL") + ")";
      fields.body = text("URL");
    } else if (present("BaseURL")) {
      if (kind == app_type::kInternetExplorer) steps.Trace("Use base");
      fields.description = wrapped(text("BaseURL"));
    } else if (kind == app_type::kInternetExplorer && !title.empty()) {
      fields.description = wrapped(title);
    } else {
      fields.description = s.mDescriptionVarious;
    }
  };
  // A composed mail is booked as written and lists its recipients. A read mail with a known
  // subject lists its folder and sender. Otherwise the window title is used, prefixed by the
  // folder, or by the composing text for the outbox.
  auto outlook_rule = [&] {
    std::string title = present("WindowText") ? text("WindowText") : "";
    const std::string& folder = text("OutlookFolder");
    fields.description = wrapped(text("OutlookSubject"));
    fields.application = s.mApplicationOutlookread;
    if (text("OutlookDirection") == "composed") {
      fields.application = s.mApplicationOutlookwrote;
      fields.contacts = text("OutlookTo");
      if (!Missing(fields.contacts, unknown)) fields.description += " - " + fields.contacts;
    } else if (fields.description != unknown) {
      fields.contacts = text("OutlookFrom");
      if (folder != unknown) fields.description += " (" + folder + s.mFolderTail + ")";
      if (!Missing(fields.contacts, unknown)) fields.description += " - " + fields.contacts;
    } else {
      fields.description = title.empty() ? s.mDescriptionVarious : wrapped(title);
      if (folder != unknown) {
        fields.description = (folder == s.mOutboxname ? s.mComposing : folder + s.mFolderTail) + s.VARIOUS_SEP +
                             fields.description;
      }
    }
    // Keeps the unknown text out of the contacts the rules above copied in.
    if (fields.contacts == unknown) fields.contacts.clear();
  };

  steps.Run([&] {
    switch (kind) {
      case app_type::kInternetExplorer: browser_rule(s.mApplicationIE); break;
      case app_type::kWord: steps.Trace("SyncData: Word"); fields.application = s.mApplicationWord; office_rule("WordDocName"); break;
      case app_type::kExcel: steps.Trace("SyncData: Excel"); fields.application = s.mApplicationExcel; office_rule("ExcelDocName"); break;
      case app_type::kPowerPoint: steps.Trace("SyncData: PPT"); fields.application = s.mApplicationPPT; office_rule("PPTDocName"); break;
      case app_type::kOutlook: steps.Trace("SyncData: Outlook"); outlook_rule(); break;
      case app_type::kFirefox: steps.Trace("SyncData: Firefox"); browser_rule(s.mApplicationFirefox); break;
      case app_type::kNotes: steps.Trace("SyncData: Notes"); fields.application = s.mApplicationNotes; title_rule(fields.application, false); break;
      case app_type::kNotepad: steps.Trace("SyncData: Notepad"); fields.application = s.mApplicationNotepad; title_rule(fields.application, false); break;
      case app_type::kExplorer: steps.Trace("SyncData: Explorer"); fields.application = s.mApplicationExplorer; title_rule(fields.application, false); break;
      case app_type::kChrome: steps.Trace("SyncData: Chrome"); browser_rule(s.mApplicationChrome); break;
      // Unlisted kinds take the tracker's own application name and try both window titles.
      default:
        steps.Trace(kind == app_type::kUnknown ? "SyncData: Unknown app" : "SyncData: unrecognised AppIdx " + std::to_string(kind));
        fields.application = text("AppName");
        title_rule(fields.application, true);
    }
  });
  // Neither field is left absent: both fall back to the "various" text.
  if (Missing(fields.description, unknown)) fields.description = s.mDescriptionVarious;
  if (Missing(fields.application, unknown)) fields.application = s.mDescriptionVarious;
  fields.project = present("Project") ? text("Project") : "";

  // The line import took the line only with both times whole seconds of
  // the day, the end not before the start.
  steps.SetLabel("get starttime");
  // Times are seconds after the day's midnight, added to the day's date.
  steps.Run([&] {
    fields.startTime = platform::locale::AddSeconds(dayDate, WholeNumber(text("StartTime")));
    fields.endTime = platform::locale::AddSeconds(dayDate, WholeNumber(text("EndTime")));
  });
  using platform::locale::DateForm;
  steps.Trace("start: " + platform::locale::FormatDate(fields.startTime, DateForm::kGeneralDate) +
              " End: " + platform::locale::FormatDate(fields.endTime, DateForm::kGeneralDate) +
              " Override: " + fields.project);
  // The duration is the minutes between the start and the end, narrowed to 32 bits.
  fields.duration = static_cast<int32_t>(platform::locale::DiffMinutes(fields.startTime, fields.endTime));
}
