// The contract between the hub and the report service: what the hub and
// the report dialog call of the report object (`Report`), the dialog
// itself (`ReportDialog`), and what the report code reads of the hub
// (`ReportHub`).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/hub/utils_hub.h"
#include "platform/locale/automation_date.h"

class LogSink;
class TallyvaneUtils;
namespace platform::outlook {
class Application;
class Item;
class MAPIFolder;
}  // namespace platform::outlook

// The groupings of a report.
enum ReportType : int32_t {
  kReportByNone = 0,
  kReportByProject = 1,
  kReportByApplication = 2,
  kReportByDescription = 3,
  kReportByDate = 4,
};

// The long operation under way, at most one: a report never starts while
// an import or another report runs.
enum class LongRun { kNone, kImport, kReport };

// The report settings, as the registry holds them (see TallyvaneReport).
struct ReportSettings {
  bool mHTMLEmail = true;
  bool mWorkWeekOnly = false;
  bool mIncludeAllDayMeetings = true;
  platform::locale::Date mLastSentDaily = 0;
  platform::locale::Date mLastSentWeekly = 0;
  bool mSendDaily = false;
  bool mSendWeekly = false;
  std::string mSendDailyTo;
  std::string mSendWeeklyTo;
  int32_t mSendWeeklyDay = 1;  // 1 = Sunday
  int32_t mScheduledReportType = kReportByNone;
};

class ReportHub : public UtilsHub {
 public:
  virtual LogSink* Log() = 0;
  virtual TallyvaneUtils* Utils() = 0;
  // Outlook; raises when the hub has none.
  virtual platform::outlook::Application& OutlookApplication() = 0;
  // The work-log folder (null when there is none) and the user's default
  // calendar as the work log found it.
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() = 0;
  virtual std::shared_ptr<platform::outlook::MAPIFolder> CalendarFolder() = 0;
  // A user property of the item as text; "" when it has none.
  virtual std::string GetAttribute(const std::string& attrib, platform::outlook::Item& item) = 0;
  virtual void SyncData(int32_t& numDays, bool forceSync) = 0;
  virtual void GoToTasklog(bool override) = 0;
  // True while Outlook's e-mail security guard is to be expected.
  virtual bool SecurityPopups() = 0;
  virtual void SetSecurityPopups(bool on) = 0;
  virtual LongRun Running() = 0;
  virtual void SetRunning(LongRun run) = 0;
  // True once the hub terminated: work under way stops at its next step.
  virtual bool Terminated() = 0;
  virtual class Report& GetReport() = 0;
  // The project store and assigner, as the set-project dialog needs them.
  virtual void UpdateorAddProject(const std::string& project, const std::string& subjectRule,
                                  const std::string& notSubjectRule, const std::string& peopleRule,
                                  const std::string& precedence, bool billable, bool addOnly) = 0;
  virtual void SetProjectForSelectedItems(const std::string& project, bool override) = 0;
  virtual void SetProjectForRange(const std::string& project, platform::locale::Date fromdate,
                                  platform::locale::Date todate, bool override) = 0;
};

class Report {
 public:
  using Date = platform::locale::Date;
  virtual ~Report() = default;

  virtual void Initialize(ReportHub* main, LogSink* log) = 0;
  virtual void Terminate() = 0;

  virtual const ReportSettings& Settings() const = 0;
  virtual void DailyReportSettings(bool reportOn, const std::string& email) = 0;
  virtual void WeeklyReportSettings(bool reportOn, const std::string& email, int32_t day) = 0;
  virtual void SetSchedReportType(int32_t report) = 0;
  virtual void SetReportFlags(bool WorkWeek, bool HTMLonly, bool includeAllDay) = 0;

  // The hub's report operations: one report mailed to `emailTo` (shown to
  // the user when empty), the scheduled reports that are due, the problem
  // report mail, and a project set on the selected or ranged activities.
  virtual void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                            bool createCSVFile, bool HTMLFormat, bool WorkDayOnly,
                            const std::string& emailTo, bool includeAllDayMeetings) = 0;
  virtual void CreateScheduledReports() = 0;
  virtual void ReportProblem(std::string& body, Date day, bool All, bool cancelled) = 0;
  virtual void SetProjectForItems(const std::string& project, bool selected, bool range,
                                  Date fromdate, Date todate, bool override) = 0;
};

// The "Create Reports" dialog.
class ReportDialog {
 public:
  virtual ~ReportDialog() = default;
  virtual void Initialise(ReportHub* main, LogSink* log) = 0;
  virtual void ShowMe() = 0;
  virtual void Terminate() = 0;
};
