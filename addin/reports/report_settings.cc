// TallyvaneReport: the report settings and their registry values.
#include <stdexcept>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/hub/tallyvane_strings.h"
#include "addin/hub/tallyvane_utils.h"
#include "addin/hub/whole_number.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"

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

void TallyvaneReport::Initialize(ReportHub* main, LogSink* LogObj) {
  namespace loc = platform::locale;
  mBarCount = 0;
  mFileSystem = std::make_unique<platform::fso::FileSystemObject>();
  mDebugLog = LogObj;
  mMain = main;
  mTraceInfo = "TLReport";
  settings_ = ReportSettings{};
  GuardedSteps steps(mDebugLog, mTraceInfo, "Initialize ", ":", mStepLabel);
  TallyvaneUtils* utils = nullptr;
  steps.Run([&] { utils = &Required(Required(mMain).Utils()); });
  const auto text = [&](const char* value) {
    std::string result;
    steps.Run([&] { result = RegistryDataText(Required(utils).GetRegistryValue(value)); });
    return result;
  };
  settings_.mSendDailyTo = text(kDailyAddress);
  settings_.mSendWeeklyTo = text(kWeeklyAddress);
  steps.Run([&] {
    const std::string day = text(kWeeklyDay);
    if (day.empty()) return;
    const int32_t number = WholeNumber(day);
    // A weekday outside Sunday..Saturday would never come round.
    settings_.mSendWeeklyDay = number >= 1 && number <= 7 ? number : 1;
  });
  settings_.mSendDaily = !settings_.mSendDailyTo.empty();
  settings_.mSendWeekly = !settings_.mSendWeeklyTo.empty();
  settings_.mLastSentDaily = Yesterday();
  settings_.mLastSentWeekly = Yesterday();
  const auto last_sent = [&](const char* value, Date& day, bool& unreadable) {
    unreadable = false;
    const std::string stored = text(value);
    if (stored.empty()) return;
    unreadable = true;
    steps.Run([&] {
      // A day after today (a clock set back) reads as today.
      day = std::min(loc::DatePart(loc::ParseDateTime(stored)), loc::Today());
      unreadable = false;
    });
  };
  last_sent(kDailyLastSent, settings_.mLastSentDaily, daily_text_unreadable_);
  last_sent(kWeeklyLastSent, settings_.mLastSentWeekly, weekly_text_unreadable_);
  steps.Run([&] {
    const std::string type = text(kScheduledType);
    settings_.mScheduledReportType = WholeNumber(type);
  });
  steps.Run([&] {
    settings_.mWorkWeekOnly = Required(utils).GetBoolRegistryValue(false, kWorkdayOnly);
    settings_.mHTMLEmail = utils->GetBoolRegistryValue(true, kInHTML);
    settings_.mIncludeAllDayMeetings = utils->GetBoolRegistryValue(true, kAllDayMeetings);
  });
  const auto general = [](Date day) { return loc::FormatDate(day, loc::DateForm::kGeneralDate); };
  steps.Trace("Report Daily " + Flag(settings_.mSendDaily) + " to " + settings_.mSendDailyTo + " last " +
              general(settings_.mLastSentDaily));
  steps.Trace("Report Weekly " + Flag(settings_.mSendWeekly) + " to " + settings_.mSendWeeklyTo + " on " +
              std::to_string(settings_.mSendWeeklyDay) + " last " + general(settings_.mLastSentWeekly));
  steps.Trace(std::string("Initialized ") + kRevision);
}

void TallyvaneReport::Terminate() {
  mStepLabel.clear();
  mDebugLog = nullptr;
  mMain = nullptr;
  mFileSystem.reset();
}

void TallyvaneReport::DailyReportSettings(bool reportOn, const std::string& email) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "DailyReportSettings ", ":", mStepLabel);
  steps.Trace("Daily settings");
  mStepLabel.clear();
  if (reportOn && !settings_.mSendDaily) SetLastSentDaily(Yesterday());
  const std::string address = reportOn ? email : "";
  steps.Trace("Set reg");
  steps.Run([&] { Required(Required(mMain).Utils()).SetRegistryValue(kDailyAddress, address); });
  steps.Trace("reg set");
  settings_.mSendDailyTo = address;
  settings_.mSendDaily = reportOn;
}

void TallyvaneReport::WeeklyReportSettings(bool reportOn, const std::string& email, int32_t day) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "WeeklyReportSettings ", ":", mStepLabel);
  mStepLabel.clear();
  if (reportOn && !settings_.mSendWeekly) SetLastSentWeekly(Yesterday());
  settings_.mSendWeeklyTo = reportOn ? email : "";
  settings_.mSendWeeklyDay = day;
  steps.Run([&] {
    TallyvaneUtils& utils = Required(Required(mMain).Utils());
    utils.SetRegistryValue(kWeeklyAddress, settings_.mSendWeeklyTo);
    utils.SetRegistryValue(kWeeklyDay, std::to_string(day));
  });
  settings_.mSendWeekly = reportOn;
}

void TallyvaneReport::SetSchedReportType(int32_t report) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "SetSchedReportType ", ":", mStepLabel);
  mStepLabel.clear();
  steps.Run([&] { Required(Required(mMain).Utils()).SetRegistryValue(kScheduledType, std::to_string(report)); });
  settings_.mScheduledReportType = report;
}

void TallyvaneReport::SetReportFlags(bool WorkWeek, bool HTMLonly, bool includeAllDay) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "SetReportFlags ", ":", mStepLabel);
  mStepLabel.clear();
  const auto store = [&](const char* value, bool on, bool& member) {
    steps.Run([&] { Required(Required(mMain).Utils()).SetBoolRegistryValue(value, on); });
    member = on;
  };
  store(kWorkdayOnly, WorkWeek, settings_.mWorkWeekOnly);
  store(kInHTML, HTMLonly, settings_.mHTMLEmail);
  store(kAllDayMeetings, includeAllDay, settings_.mIncludeAllDayMeetings);
}

void TallyvaneReport::SetLastSentDaily(Date day) {
  StoreLastSent("SetLastSentDaily ", kDailyLastSent, day, settings_.mLastSentDaily, daily_text_unreadable_);
}

void TallyvaneReport::SetLastSentWeekly(Date day) {
  StoreLastSent("SetLastSentWeekly ", kWeeklyLastSent, day, settings_.mLastSentWeekly, weekly_text_unreadable_);
}

void TallyvaneReport::StoreLastSent(const char* operation, const char* value, Date day, Date& member,
                                    bool& unreadable) {
  GuardedSteps steps(mDebugLog, mTraceInfo, operation, ":", mStepLabel);
  mStepLabel.clear();
  steps.Run([&] {
    Required(Required(mMain).Utils())
        .SetRegistryValue(value, platform::locale::FormatDate(day, platform::locale::DateForm::kShortDate));
  });
  member = day;
  unreadable = false;
}
