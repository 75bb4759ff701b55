// TallyvaneReport: the daily and weekly report mails that are due, each
// period sent once: oldest first, each recorded before and after its
// send, so that neither a restart nor a crash between sending and
// recording sends a period twice. A period whose import did not bring the
// work log up to date (cancelled, another import under way, or failed)
// stays due for the next pass whose import is complete; one whose marks
// could not be stored, or whose mail could be neither sent, shown nor kept
// in Drafts, for the next session.
#include <algorithm>
#include <optional>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/reports/report_period.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/locale/clock_dates.h"
#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/item.h"
#include "platform/outlook/user_properties.h"

namespace {

namespace loc = platform::locale;

constexpr const char* kHubContext = "TLMain";
constexpr int kSentItemsFolder = 5;

// Whether the last-sent day read from the registry (a day after today read
// as today) lies before `due`, the one that the record of the last period
// sent puts after that period.
bool LastSentBehind(const std::optional<loc::Date>& lastPeriod, loc::Date stored, loc::Date due, loc::Date today) {
  return lastPeriod && stored < std::min(due, today);
}

}  // namespace

void TallyvaneReport::CreateScheduledReports() {
  if (mMain == nullptr || mMain->Terminated()) return;
  if (!mSendDaily && !mSendWeekly) return;
  // What is due stays due while an import or a report runs, and after a
  // mail that went nowhere or a period mark that could not be stored, until
  // the next session.
  if (mMain->mLongRun != LongRun::kNone || scheduled_reports_deferred_) return;
  const Date today = loc::Today();
  if (mSendDaily && !SendDailyReports(today)) return;
  if (mSendWeekly) SendWeeklyReports(today);
}

TallyvaneReport::PeriodsSent TallyvaneReport::LastPeriodSent(const std::string& schedule) {
  std::string label;
  GuardedSteps steps(mDebugLog, kHubContext, "Showreportform", ":", label);
  TallyvaneUtils* utils = nullptr;
  steps.Run([&] { utils = &Required(Required(mMain).Utils()); });
  if (utils == nullptr) return {};
  PeriodsSent sent{ParsePeriod(RegistryDataText(utils->GetRegistryValue(SentPeriodValue(schedule))))};
  const std::string pending_text = RegistryDataText(utils->GetRegistryValue(PendingPeriodValue(schedule)));
  if (pending_text.empty()) return sent;
  const std::optional<Date> pending = ParsePeriod(pending_text);
  if (!pending) {
    steps.Trace("ignoring the garbled " + PendingPeriodValue(schedule) + " \"" + pending_text + "\"");
  } else if (const std::optional<bool> found = PeriodInSentItems(PeriodKey(schedule, *pending)); !found) {
    steps.Trace(schedule + " reports stay due until the next session: whether the report of " + pending_text +
                " went out cannot be told");
    scheduled_reports_deferred_ = true;
    return sent;
  } else if (*found) {
    steps.Trace(schedule + " report of " + pending_text + " found in Sent Items");
    sent.found_pending = true;
    if (!sent.last || *sent.last < *pending) {
      sent.last = pending;
      if (!utils->SetRegistryValue(SentPeriodValue(schedule), pending_text)) {
        // Its pending mark is all that tells the next session this period
        // went out: it stays until the period is stored as sent.
        steps.Trace(schedule + " report of " + pending_text +
                    " stays pending until the next session: it could not be recorded as sent");
        scheduled_reports_deferred_ = true;
        return sent;
      }
    }
  }
  // A pending period not found sent is simply due again.
  utils->DeleteRegistryValue(PendingPeriodValue(schedule));
  return sent;
}

std::optional<bool> TallyvaneReport::PeriodInSentItems(const std::string& periodKey) {
  std::string label;
  GuardedSteps steps(mDebugLog, kHubContext, "Showreportform", ":", label);
  bool found = false;
  const bool read = steps.Run([&] {
    auto items = Required(Outlook().get()).GetNamespace("MAPI")->GetDefaultFolder(kSentItemsFolder)->Items();
    for (int i = items->Count(); i >= 1 && !found; --i) {
      auto property = items->Item(i)->UserProperties()->Item(kReportPeriodProperty);
      found = property && platform::outlook::VariantText(property->Value()) == periodKey;
    }
  });
  if (!read) return std::nullopt;
  return found;
}

bool TallyvaneReport::SendPeriod(const std::string& schedule, Date first, Date last, const std::string& emailTo) {
  std::string label;
  GuardedSteps steps(mDebugLog, kHubContext, "Showreportform", ":", label);
  TallyvaneUtils* utils = nullptr;
  steps.Run([&] { utils = &Required(Required(mMain).Utils()); });
  if (utils == nullptr) return false;
  // Without its pending mark, a crash right after the send, or a record
  // that cannot be written after it, would leave nothing that makes the
  // next session look for the mail before sending the period again: the
  // report is not sent unattended then.
  if (!utils->SetRegistryValue(PendingPeriodValue(schedule), PeriodText(first))) {
    steps.Trace(schedule + " report of " + PeriodText(first) +
                " not sent: its pending mark could not be stored; it stays due until the next session");
    scheduled_reports_deferred_ = true;
    return false;
  }
  const MailOutcome outcome =
      MailReport(first, last, mScheduledReportType, mHTMLEmail, mWorkWeekOnly, emailTo,
                 mIncludeAllDayMeetings, PeriodKey(schedule, first));
  const bool handled =
      outcome == MailOutcome::kSent || outcome == MailOutcome::kShown || outcome == MailOutcome::kSaved;
  if (handled && !utils->SetRegistryValue(SentPeriodValue(schedule), PeriodText(first))) {
    // Its pending mark stays, so that the next pass finds the mail in Sent
    // Items rather than send the period again; this pass ends before a
    // later period's mark takes its place.
    steps.Trace(schedule + " report of " + PeriodText(first) + " sent but not recorded: it stays pending");
    return false;
  }
  utils->DeleteRegistryValue(PendingPeriodValue(schedule));
  if (outcome == MailOutcome::kFailed) {
    steps.Trace(schedule + " report of " + PeriodText(first) + " stays due until the next session");
    scheduled_reports_deferred_ = true;
  }
  return handled;
}

bool TallyvaneReport::ImportBefore(const std::string& schedule, int32_t days) {
  if (mMain->SyncData(days, false)) return true;
  // A report of a day not imported would go out short, looking complete.
  // An import that failed is tried again at the next pass, as after a
  // cancel: held for the session, the reports would not go out at all
  // while Outlook stays open.
  GuardedSteps(mDebugLog, kHubContext, "")
      .Trace(schedule + " reports stay due until a pass whose import is complete: " +
             ShortfallText(mMain->LastImportShortfall()));
  return false;
}

bool TallyvaneReport::SendDailyReports(Date today) {
  const PeriodsSent sent = LastPeriodSent("Daily");
  if (scheduled_reports_deferred_) return false;
  const Date first = sent.last ? loc::AddDays(*sent.last, 1) : mLastSentDaily;
  // A period found sent after its pass ended unrecorded, or recorded by a
  // pass whose last-sent day the registry refused or that ended before
  // storing it, gets the last-sent day that pass would have stored after
  // it: the stored day says what the record says.
  if (sent.found_pending || LastSentBehind(sent.last, mLastSentDaily, first, today)) SetLastSentDaily(first);
  if (first >= today) return true;
  if (!ImportBefore("Daily", 2)) return false;
  for (Date day = first; day < today; day = loc::AddDays(day, 1)) {
    if (!SendPeriod("Daily", day, day, mSendDailyTo)) return false;
    SetLastSentDaily(loc::AddDays(day, 1));
  }
  return true;
}

bool TallyvaneReport::SendWeeklyReports(Date today) {
  const PeriodsSent sent = LastPeriodSent("Weekly");
  if (scheduled_reports_deferred_) return false;
  // The last week sent was reported on its next weekly day at the earliest.
  const Date last_sent = sent.last ? loc::AddDays(*sent.last, 7) : mLastSentWeekly;
  const int64_t m = loc::DiffDays(last_sent, today);
  const int64_t d = (loc::Weekday(today) - mSendWeeklyDay + 7) % 7;
  if (d >= m) {
    // A week found sent after its pass ended unrecorded, or recorded by a
    // pass whose last-sent day was refused or never stored, completes that
    // pass, when no later week is due: the last-sent day is stored as the
    // pass would have stored it.
    if (sent.found_pending || LastSentBehind(sent.last, mLastSentWeekly, last_sent, today)) SetLastSentWeekly(today);
    return true;
  }
  if (!ImportBefore("Weekly", static_cast<int32_t>(d + 7))) return false;
  std::vector<Date> weeks;
  if (d + 7 < m) weeks.push_back(loc::AddDays(today, -d - 14));
  weeks.push_back(loc::AddDays(today, -d - 7));
  for (Date first : weeks) {
    if (!SendPeriod("Weekly", first, loc::AddDays(first, 6), mSendWeeklyTo)) return false;
  }
  SetLastSentWeekly(today);
  return true;
}
