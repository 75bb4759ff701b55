// TallyvaneReport: the hub's report operations: a report put into a mail
// and sent or shown, the problem-report mail, and a project set on
// activities. Their lines go under the hub's context.
#include <optional>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/reports/address_list.h"
#include "addin/reports/report_period.h"
#include "addin/reports/report_text.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/application.h"
#include "platform/outlook/attachments.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/recipients.h"
#include "platform/outlook/user_properties.h"
#include "platform/outlook/variant.h"
#include "platform/ui/message_box.h"

namespace {

namespace loc = platform::locale;

constexpr const char* kHubContext = "TLMain";
constexpr int32_t kSecurityRefused = 287;
constexpr char kReportNotMade[] = "The report could not be made. Please try again.";

}  // namespace

void TallyvaneReport::NoteSecurityFailure(int32_t number, const std::string& description, const std::string& what) {
  GuardedSteps steps(mDebugLog, kHubContext, "");
  steps.Trace("security exception on " + what + " " + description);
  if (number != kSecurityRefused) return;
  steps.Trace((what == "createreport" ? "createreport " : "") +
              std::string("security popup seen! drop all email guarded function from now on"));
  steps.Run([&] {
    ReportHub& hub = Required(mMain);
    hub.mSecurityPopups = true;
    Required(hub.CommonUtils()).MarkEmailObjectGuardInPlace();
  });
}

std::string TallyvaneReport::ShortfallText(ImportShortfall shortfall) {
  switch (shortfall) {
    case ImportShortfall::kCancelled: return "the import was cancelled";
    case ImportShortfall::kBusy: return "another import is under way";
    case ImportShortfall::kFailed: break;
  }
  return "the work log could not be brought up to date";
}

void TallyvaneReport::SetReportBody(platform::outlook::MailItem& mail, const std::string& text, bool HTMLFormat) {
  if (HTMLFormat) mail.SetHTMLBody(text);
  else mail.SetBody(text);
}

std::string TallyvaneReport::NotedReport(const std::string& text, bool HTMLFormat,
                                         const std::vector<std::string>& notes) {
  std::string lines;
  for (const std::string& note : notes) {
    lines += HTMLFormat ? "\n<p>" + report_text::HtmlEscape(note) + "</p>" : note + "\r\n";
  }
  if (!HTMLFormat) return lines + "\r\n" + text;
  // First thing in the page's body, or in front of a page without one.
  size_t at = text.find("<body");
  at = at == std::string::npos ? 0 : text.find('>', at);
  at = at == std::string::npos ? 0 : at + 1;
  return text.substr(0, at) + lines + text.substr(at);
}

void TallyvaneReport::CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                                   bool createCSVFile, bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                                   bool includeAllDayMeetings) {
  // Every caller asks for details and the CSV file; the mail always has both.
  (void)detailed;
  (void)createCSVFile;
  // The user asked for it: a report that did not come is told, or the user
  // would wait for it.
  if (MailReport(startDate, enddate, reportType, HTMLFormat, WorkDayOnly, emailTo, includeAllDayMeetings, "") ==
      MailOutcome::kFailed) {
    GuardedSteps(mDebugLog, kHubContext, "createreport").Run([&] { platform::ui::MsgBox(kReportNotMade); });
  }
}

TallyvaneReport::MailOutcome TallyvaneReport::MailReport(Date startDate, Date enddate, int32_t reportType,
                                                         bool HTMLFormat, bool WorkDayOnly,
                                                         const std::string& emailTo, bool includeAllDayMeetings,
                                                         const std::string& periodKey) {
  if (mMain == nullptr || mMain->Terminated()) return MailOutcome::kNotMade;
  ReportHub& hub = *mMain;
  std::string label;
  GuardedSteps steps(mDebugLog, kHubContext, "createreport", ":", label);
  steps.Trace("Generate a tallyreport, with csv? True");
  steps.SetLabel("generate");
  // Nothing when the work log was brought up to date.
  std::optional<ImportShortfall> shortfall = ImportShortfall::kFailed;
  steps.Run([&] {
    int32_t days = Required(hub.Config()).mSavedDataDays;
    shortfall = hub.SyncData(days, false) ? std::nullopt : std::optional(hub.LastImportShortfall());
  });
  if (hub.mLongRun != LongRun::kNone) {
    steps.Trace("no report now: an import or another report is under way");
    return MailOutcome::kNotMade;
  }
  // A scheduled report waits for a pass whose import is complete.
  const bool scheduled = !periodKey.empty();
  if (shortfall && scheduled) {
    steps.Trace("report not made now: " + ShortfallText(*shortfall));
    return *shortfall == ImportShortfall::kCancelled ? MailOutcome::kCancelled : MailOutcome::kNotMade;
  }
  // Figures short of a day that could not be imported would reach the
  // reader looking complete. The report the user asked for otherwise comes
  // from the work log as it stands: a cancel is the user's choice, and
  // another import under way is no failed read.
  if (shortfall == ImportShortfall::kFailed) {
    steps.Trace("report not made: " + ShortfallText(*shortfall));
    return MailOutcome::kFailed;
  }
  if (shortfall) steps.Trace("report made from the work log as it stands: " + ShortfallText(*shortfall));
  LongRunMark mark(hub, LongRun::kReport);

  std::shared_ptr<platform::outlook::MailItem> mail;
  steps.SetLabel("create email");
  steps.Run([&] {
    mail = platform::outlook::AsMailItem(Required(Outlook().get()).CreateItem(platform::outlook::kOlMailItem));
  });
  if (!mail) return MailOutcome::kFailed;
  steps.SetLabel("subject and body");
  const bool titled = steps.Run([&] { mail->SetSubject(BuildHeader(startDate, enddate, reportType)); });
  std::string csv_path;
  BuildOutcome built = BuildOutcome::kComplete;
  const std::string text = BuildReport(startDate, enddate, reportType, true, true, csv_path, !HTMLFormat,
                                       WorkDayOnly, includeAllDayMeetings, built);
  if (built == BuildOutcome::kCancelled || hub.Terminated()) {
    steps.Trace("report cancelled: no mail");
    return MailOutcome::kCancelled;
  }
  // Short figures or a mail without its title or text would reach the
  // reader looking complete: no mail then, and the report is made again.
  if (built == BuildOutcome::kIncomplete) {
    steps.Trace("report not made: some of its data could not be read");
    return MailOutcome::kFailed;
  }
  // A scheduled report goes out only with the mark of its period, by which
  // the next session tells, after a crash between the send and its record,
  // that it went out: without it, the period would be sent twice.
  const auto marked = [&] {
    return periodKey.empty() || steps.Run([&] {
      mail->UserProperties()->Add(kReportPeriodProperty, platform::outlook::kOlText, false)->SetValue(periodKey);
    });
  };
  if (!titled || !steps.Run([&] { SetReportBody(*mail, text, HTMLFormat); }) || !marked()) {
    steps.Trace("report not made: its subject, body or period could not be set");
    steps.Run([&] { if (!csv_path.empty()) mFileSystem->DeleteFile(csv_path, true); });
    return MailOutcome::kFailed;
  }
  bool attached = !csv_path.empty();
  if (attached) {
    steps.Trace("attach csv file");
    attached = steps.Run([&] { mail->Attachments()->Add(csv_path); });
    // The attachment holds its own copy; a file that could not be attached
    // stays where it is, so nothing is lost.
    if (attached) steps.Run([&] { mFileSystem->DeleteFile(csv_path, true); });
  }

  bool sent = false;
  if (!emailTo.empty() && !hub.mSecurityPopups && attached) {
    if (!steps.Attempt([&] {
          for (const std::string& address : AddressesOf(emailTo)) mail->Recipients()->Add(address);
          steps.Trace("send to: " + emailTo);
          mail->Send();
        })) {
      NoteSecurityFailure(steps.failure().number, steps.failure().description, "createreport");
    } else {
      sent = true;
    }
  }
  if (sent) return MailOutcome::kSent;
  steps.SetLabel("display");
  // The user sends it: the mail says where to, as it may have no
  // recipient, and what it goes without.
  std::vector<std::string> notes;
  if (!emailTo.empty()) notes.push_back(Strings().mReportSendTo + emailTo);
  if (!attached) {
    notes.push_back(Strings().mReportWithoutCSV +
                    (csv_path.empty() ? csv_refusal_ : csv_path + ": could not be attached"));
  }
  // Shown without its notes, the report would give no hint where it goes:
  // it stays due and is made again.
  if (!notes.empty() &&
      !steps.Run([&] { SetReportBody(*mail, NotedReport(text, HTMLFormat, notes), HTMLFormat); })) {
    steps.Trace("report not shown: its notes could not be set");
    return MailOutcome::kFailed;
  }
  std::shared_ptr<platform::outlook::Inspector> window;
  if (!steps.Attempt([&] { window = mail->Display(); })) {
    NoteSecurityFailure(steps.failure().number, steps.failure().description, "createreport");
  }
  if (window) {
    if (!emailTo.empty()) steps.Trace("report shown to the user instead of sent");
    return MailOutcome::kShown;
  }
  // Kept in Drafts, the report still reaches the user.
  steps.SetLabel("save");
  if (steps.Run([&] { mail->Save(); })) {
    steps.Trace("report neither sent nor shown: saved in Drafts");
    return MailOutcome::kSaved;
  }
  steps.Trace("report neither sent, shown nor saved");
  return MailOutcome::kFailed;
}

void TallyvaneReport::ReportProblem(const std::string& body, Date day, bool All, bool cancelled) {
  if (mMain == nullptr || mMain->Terminated()) return;
  ReportHub& hub = *mMain;
  std::string label;
  GuardedSteps steps(mDebugLog, kHubContext, "ReportProblem error ", ":", label);
  steps.Trace("Generate a problem report");
  steps.SetLabel("generate");
  if (cancelled) return;
  std::shared_ptr<platform::outlook::MailItem> mail;
  steps.SetLabel("create");
  steps.Run([&] {
    mail = platform::outlook::AsMailItem(Required(Outlook().get()).CreateItem(platform::outlook::kOlMailItem));
  });
  if (!mail) return;
  steps.SetLabel("attach");
  steps.Run([&] { Required(hub.Utils()).AttachDiagsFiles(*mail, day, All); });
  steps.SetLabel("subject and body");
  std::string text = body;
  bool addressed = false;
  if (!hub.mSecurityPopups) {
    addressed = steps.Attempt([&] { mail->Recipients()->Add(Strings().mReportRecip); });
    if (!addressed) NoteSecurityFailure(steps.failure().number, steps.failure().description, "errorreport");
  }
  // The user sends it; without its recipient the mail must say where to.
  if (!addressed) steps.Run([&] { text = Strings().mReport2002header + "\r\n" + body; });
  steps.Run([&] {
    const loc::Date now = loc::Now();
    mail->SetSubject("Tallyvane Problem Report: " + loc::FormatDate(now, loc::DateForm::kLongDate) + " " +
                     loc::FormatDate(now, loc::DateForm::kLongTime));
  });
  steps.Run([&] { mail->SetBody(text); });
  steps.SetLabel("display");
  steps.Run([&] { mail->Display(); });
}
