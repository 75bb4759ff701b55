// TallyvaneReport: the report settings and their registry values.
#include <optional>
#include <stdexcept>
#include <utility>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/core/whole_number.h"
#include "addin/reports/report_period.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/variant.h"

namespace {

constexpr const char* kRevision = "TallyvaneReport 14";

constexpr const char* kDailyAddress = "Daily Report Email Address";
constexpr const char* kWeeklyAddress = "Weekly Report Email Address";
constexpr const char* kWeeklyDay = "Weekly Report Email Day";
constexpr const char* kDailyLastSent = "Daily Report Last Sent";
constexpr const char* kWeeklyLastSent = "Weekly Report Last Sent";
constexpr const char* kScheduledType = "Scheduled Report Type";
constexpr const char* kWorkdayOnly = "Report Workday Only";
constexpr const char* kInHTML = "Report In HTML";
constexpr const char* kAllDayMeetings = "Include all day meetings";

platform::locale::Date Yesterday() { return platform::locale::AddDays(platform::locale::Today(), -1); }

std::string Flag(bool on) { return on ? "True" : "False"; }

}  // namespace

TallyvaneReport::TallyvaneReport() = default;
TallyvaneReport::~TallyvaneReport() = default;

TallyvaneStrings& TallyvaneReport::Strings() { return Required(Required(mMain).Strings()); }

std::shared_ptr<platform::outlook::Application> TallyvaneReport::Outlook() { return Required(mMain).Application(); }

std::string TallyvaneReport::Attribute(const std::string& name, platform::outlook::AppointmentItem& item) {
  std::optional<platform::outlook::Variant> value = Required(mMain).GetAttribute(name, item.shared_from_this());
  if (!value) throw step_error::InvalidArgument(name + " could not be read");
  return platform::outlook::VariantText(std::move(*value));
}

void TallyvaneReport::Initialize(ReportHub* main, std::shared_ptr<platform::outlook::Application> /*AppObject*/,
                                 LogSink* LogObj) {
  namespace loc = platform::locale;
  mBarCount = 0;
  mFileSystem = std::make_unique<platform::fso::FileSystemObject>();
  mDebugLog = LogObj;
  mMain = main;
  mTraceInfo = "TLReport";
  mHTMLEmail = true;
  mWorkWeekOnly = false;
  mIncludeAllDayMeetings = true;
  mSendDaily = mSendWeekly = false;
  mSendDailyTo.clear();
  mSendWeeklyTo.clear();
  mSendWeeklyDay = 1;
  mScheduledReportType = 0;
  scheduled_reports_deferred_ = false;
  GuardedSteps steps(mDebugLog, mTraceInfo, "Initialize ", ":", mStepLabel);
  TallyvaneUtils* utils = nullptr;
  steps.Run([&] { utils = &Required(Required(mMain).Utils()); });
  const auto text = [&](const char* value) {
    std::string result;
    steps.Run([&] { result = RegistryDataText(Required(utils).GetRegistryValue(value)); });
    return result;
  };
  mSendDailyTo = text(kDailyAddress);
  mSendWeeklyTo = text(kWeeklyAddress);
  steps.Run([&] {
    const std::string day = text(kWeeklyDay);
    if (day.empty()) return;
    const int32_t number = WholeNumber(day);
    // A weekday outside Sunday..Saturday would never come round.
    mSendWeeklyDay = number >= 1 && number <= 7 ? number : 1;
  });
  mSendDaily = !mSendDailyTo.empty();
  mSendWeekly = !mSendWeeklyTo.empty();
  mLastSentDaily = Yesterday();
  mLastSentWeekly = Yesterday();
  const auto last_sent = [&](const char* value, Date& day) {
    const std::string stored = text(value);
    if (stored.empty()) return;
    steps.Run([&] {
      // A day after today (a clock set back) reads as today.
      day = std::min(loc::DatePart(loc::ParseDateTime(stored)), loc::Today());
    });
  };
  last_sent(kDailyLastSent, mLastSentDaily);
  last_sent(kWeeklyLastSent, mLastSentWeekly);
  steps.Run([&] {
    // None stored yet: no scheduled grouping, which is no failure.
    const std::string type = text(kScheduledType);
    if (!type.empty()) mScheduledReportType = WholeNumber(type);
  });
  steps.Run([&] {
    mWorkWeekOnly = Required(utils).GetBoolRegistryValue(false, kWorkdayOnly);
    mHTMLEmail = utils->GetBoolRegistryValue(true, kInHTML);
    mIncludeAllDayMeetings = utils->GetBoolRegistryValue(true, kAllDayMeetings);
  });
  const auto general = [](Date day) { return loc::FormatDate(day, loc::DateForm::kGeneralDate); };
  steps.Trace("Report Daily " + Flag(mSendDaily) + " to " + mSendDailyTo + " last " +
              general(mLastSentDaily));
  steps.Trace("Report Weekly " + Flag(mSendWeekly) + " to " + mSendWeeklyTo + " on " +
              std::to_string(mSendWeeklyDay) + " last " + general(mLastSentWeekly));
  steps.Trace(std::string("Initialized ") + kRevision);
}

void TallyvaneReport::Terminate() {
  mStepLabel.clear();
  mDebugLog = nullptr;
  mMain = nullptr;
  // The file-system object stays: a report that the end stopped at its
  // progress dialog still removes its unfinished CSV file with it.
}

bool TallyvaneReport::DailyReportSettings(bool reportOn, const std::string& email) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "DailyReportSettings ", ":", mStepLabel);
  steps.Trace("Daily settings");
  mStepLabel.clear();
  bool stored = true;
  // A schedule switched on counts from yesterday; one left on whose day
  // in force the registry refused writes that day again.
  if (reportOn && !mSendDaily) {
    if (!SwitchOnCounted("Daily", Yesterday(), kDailyLastSent, mLastSentDaily, daily_last_sent_refused_)) return false;
  } else if (reportOn && daily_last_sent_refused_) {
    stored = StoreLastSent("SetLastSentDaily ", kDailyLastSent, mLastSentDaily, mLastSentDaily,
                           daily_last_sent_refused_);
  }
  const std::string address = reportOn ? email : "";
  steps.Trace("Set reg");
  bool address_stored = false;
  steps.Run([&] { address_stored = Required(Required(mMain).Utils()).SetRegistryValue(kDailyAddress, address); });
  steps.Trace("reg set");
  mSendDailyTo = address;
  mSendDaily = reportOn;
  return stored && address_stored;
}

bool TallyvaneReport::WeeklyReportSettings(bool reportOn, const std::string& email, int32_t day) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "WeeklyReportSettings ", ":", mStepLabel);
  mStepLabel.clear();
  bool stored = true;
  // As the daily schedule's. Last week began at most 13 days ago.
  if (reportOn && !mSendWeekly) {
    if (!SwitchOnCounted("Weekly", platform::locale::AddDays(platform::locale::Today(), -13), kWeeklyLastSent,
                         mLastSentWeekly, weekly_last_sent_refused_)) {
      return false;
    }
  } else if (reportOn && weekly_last_sent_refused_) {
    stored = StoreLastSent("SetLastSentWeekly ", kWeeklyLastSent, mLastSentWeekly, mLastSentWeekly,
                           weekly_last_sent_refused_);
  }
  mSendWeeklyTo = reportOn ? email : "";
  mSendWeeklyDay = day;
  bool values_stored = false;
  steps.Run([&] {
    TallyvaneUtils& utils = Required(Required(mMain).Utils());
    // Both written whatever the first gives, as they always were.
    const bool address_stored = utils.SetRegistryValue(kWeeklyAddress, mSendWeeklyTo);
    values_stored = utils.SetRegistryValue(kWeeklyDay, std::to_string(day)) && address_stored;
  });
  mSendWeekly = reportOn;
  return stored && values_stored;
}

bool TallyvaneReport::SetSchedReportType(int32_t report) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "SetSchedReportType ", ":", mStepLabel);
  mStepLabel.clear();
  bool stored = false;
  steps.Run([&] {
    stored = Required(Required(mMain).Utils()).SetRegistryValue(kScheduledType, std::to_string(report));
  });
  mScheduledReportType = report;
  return stored;
}

bool TallyvaneReport::SetReportFlags(bool WorkWeek, bool HTMLonly, bool includeAllDay) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "SetReportFlags ", ":", mStepLabel);
  mStepLabel.clear();
  bool stored = true;
  const auto store = [&](const char* value, bool on, bool& member) {
    bool flag_stored = false;
    steps.Run([&] { flag_stored = Required(Required(mMain).Utils()).SetBoolRegistryValue(value, on); });
    member = on;
    stored = stored && flag_stored;
  };
  store(kWorkdayOnly, WorkWeek, mWorkWeekOnly);
  store(kInHTML, HTMLonly, mHTMLEmail);
  store(kAllDayMeetings, includeAllDay, mIncludeAllDayMeetings);
  return stored;
}

TallyvaneReport::DialogSettings TallyvaneReport::InForce() const {
  return {mSendDaily, mSendWeekly, mSendDailyTo, mSendWeeklyTo, mSendWeeklyDay, mScheduledReportType,
          mHTMLEmail, mWorkWeekOnly, mIncludeAllDayMeetings};
}

void TallyvaneReport::KeepSettings() { kept_settings_ = InForce(); }

void TallyvaneReport::PutBackSettings() {
  if (!kept_settings_) return;
  const DialogSettings before = *kept_settings_;
  kept_settings_.reset();
  // The schedule's last-sent days stay as they are in force: a scheduled
  // pass may have sent a report since, and one put back on had not
  // changed them by its switching off.
  mSendDaily = before.send_daily;
  mSendDailyTo = before.daily_to;
  mSendWeekly = before.send_weekly;
  mSendWeeklyTo = before.weekly_to;
  mSendWeeklyDay = before.weekly_day;
  mScheduledReportType = before.scheduled_type;
  mHTMLEmail = before.html;
  mWorkWeekOnly = before.work_week_only;
  mIncludeAllDayMeetings = before.all_day;
}

bool TallyvaneReport::SwitchOnCounted(const std::string& schedule, Date oldestKept, const char* lastSentValue,
                                      Date& lastSent, bool& refused) {
  // The schedule's address, once stored, makes every period due since its
  // last-sent day or its period record: without both set anew, the next
  // session would report every day since a schedule switched off long ago.
  return ForgetPeriodsSent(schedule, oldestKept) &&
         StoreLastSent(("SetLastSent" + schedule + " ").c_str(), lastSentValue, Yesterday(), lastSent, refused);
}

bool TallyvaneReport::ForgetPeriodsSent(const std::string& schedule, Date oldestKept) {
  // A schedule switched on again starts from yesterday, as its new
  // last-sent day says, rather than catch up on the periods it was off;
  // a period it sent lately stays known, so it is never sent again.
  GuardedSteps steps(mDebugLog, mTraceInfo, "ForgetPeriodsSent ", ":", mStepLabel);
  bool forgotten = true;
  const bool ran = steps.Run([&] {
    TallyvaneUtils& utils = Required(Required(mMain).Utils());
    for (const std::string& value : {SentPeriodValue(schedule), PendingPeriodValue(schedule)}) {
      const std::optional<Date> period = ParsePeriod(RegistryDataText(utils.GetRegistryValue(value)));
      if ((!period || *period < oldestKept) && !utils.DeleteRegistryValue(value)) forgotten = false;
    }
  });
  return ran && forgotten;
}

void TallyvaneReport::SetLastSentDaily(Date day) {
  StoreLastSent("SetLastSentDaily ", kDailyLastSent, day, mLastSentDaily, daily_last_sent_refused_);
}

void TallyvaneReport::SetLastSentWeekly(Date day) {
  StoreLastSent("SetLastSentWeekly ", kWeeklyLastSent, day, mLastSentWeekly, weekly_last_sent_refused_);
}

bool TallyvaneReport::StoreLastSent(const char* operation, const char* value, Date day, Date& member,
                                    bool& refused) {
  GuardedSteps steps(mDebugLog, mTraceInfo, operation, ":", mStepLabel);
  mStepLabel.clear();
  bool stored = false;
  steps.Run([&] {
    stored = Required(Required(mMain).Utils())
                 .SetRegistryValue(value, platform::locale::FormatDate(day, platform::locale::DateForm::kShortDate));
  });
  member = day;
  refused = !stored;
  return stored;
}
