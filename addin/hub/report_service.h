// The report settings and builder and the report dialog as the hub calls
// them, and the hub as the reports' classes see it.
//
// The report object's settings are public members that the hub reads for
// the scheduled reports; the object loads them in Initialize and keeps them
// as the report dialog changes them. Failures are logged and skipped by the
// classes themselves. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin/hub/service_hub.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/variant.h"

class LogSink;
class ReportHub;
class WorkLog;
namespace platform::outlook {
class Item;
class MAPIFolder;
}  // namespace platform::outlook

class Report {
 public:
  using Date = platform::locale::Date;

  virtual ~Report() = default;

  // Sets the report types and loads the settings from the registry.
  virtual void Initialize(ReportHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                          LogSink* LogObj) = 0;
  virtual void Terminate() = 0;

  // The mail subject: the report text, "By (<type>)" and the day or days.
  virtual std::string BuildHeader(Date startDate, Date enddate, int32_t reportType) = 0;
  // The report of the days from `startDate` to `enddate`, as HTML or, when
  // `textReport`, as plain text; with `createCSVFile` also the CSV report in
  // the data folder, its path in `csvFilePath`.
  virtual std::string CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                                   bool createCSVFile, std::string& csvFilePath, bool textReport,
                                   bool WorkDayOnly, bool includeAllDayMeetings) = 0;
  virtual void SetLastSentDaily(Date day) = 0;
  virtual void SetLastSentWeekly(Date day) = 0;

  // The report dialog's settings, each stored in the registry first.
  // Switching a schedule on makes its last-sent day yesterday; switching it
  // off stores "" as its address. Each is false when the registry refused
  // a value it writes: the setting is in force for the session only. A
  // schedule is switched on whole or not at all: when its last-sent day is
  // refused, nothing of it is written and it stays off.
  virtual bool DailyReportSettings(bool reportOn, const std::string& email) = 0;
  virtual bool WeeklyReportSettings(bool reportOn, const std::string& email, int32_t day) = 0;
  virtual bool SetSchedReportType(int32_t report) = 0;
  virtual bool SetReportFlags(bool WorkWeek, bool HTMLonly, bool includeAllDay) = 0;
  // The dialog's settings as KeepSettings found them in force are put
  // back in force by PutBackSettings, so that a save the user was told
  // failed leaves them as they were; the dialog puts back the registry
  // values that save wrote.
  virtual void KeepSettings() = 0;
  virtual void PutBackSettings() = 0;

  // The hub's report operations, done here: the report put into a mail and
  // sent to `emailTo` (shown when it is empty or the security guard is in
  // force), the scheduled reports that have fallen due, and the problem
  // report mail with the day's diagnostic files.
  virtual void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                            bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                            bool includeAllDayMeetings) = 0;
  virtual void CreateScheduledReports() = 0;
  virtual void ReportProblem(const std::string& body, Date day, bool All, bool cancelled) = 0;

  // Report types.
  int32_t mProject = 1;
  int32_t mApplication = 2;
  int32_t mDescription = 3;
  int32_t mDate = 4;
  // The schedule: a report is scheduled when its address is not empty.
  bool mSendDaily = false;
  bool mSendWeekly = false;
  std::string mSendDailyTo;
  std::string mSendWeeklyTo;
  int32_t mSendWeeklyDay = 1;  // 1 = Sunday ... 7 = Saturday
  Date mLastSentDaily = 0;
  Date mLastSentWeekly = 0;
  int32_t mScheduledReportType = 0;
  bool mHTMLEmail = true;
  bool mWorkWeekOnly = false;
  bool mIncludeAllDayMeetings = true;
};

// The report dialog: one per hub, hidden until shown.
class ReportDialog {
 public:
  virtual ~ReportDialog() = default;

  virtual void Initialise(ReportHub* main, LogSink* log) = 0;
  // Loads the current settings and today's dates, and shows the dialog.
  virtual void ShowMe() = 0;
  // Unloads the dialog by code, asking nothing.
  virtual void Unload() = 0;
  // Outlook closing on the dialog left open after "could not be saved":
  // what that save stored is put back, as Cancel would, while the report
  // service still runs.
  virtual void PutBackUnsavedSettings() = 0;
};

// The hub as the reports' classes see it.
class ReportHub : public virtual ServiceHub {
 public:
  using Date = platform::locale::Date;
  using ItemPtr = std::shared_ptr<platform::outlook::Item>;

  // The hub's mTallyvaneReport; raises "the report is not built" when the
  // add-in was built without it.
  virtual Report& ReportService() = 0;
  // The hub's mTallyvaneWorkLog; raises "the work log is not built".
  virtual WorkLog& WorkLogService() = 0;

  // Makes the report mail and sends it to `emailTo`, or shows it.
  virtual void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                            bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                            bool includeAllDayMeetings) = 0;
  // True when the work log was brought up to date; `numDays` then holds the
  // days the import covered.
  virtual bool SyncData(int32_t& numDays, bool forceSync = false) = 0;
  // Why the last SyncData gave false.
  virtual ImportShortfall LastImportShortfall() const = 0;
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() = 0;
  virtual void GoToTasklog(bool override = false) = 0;
  // The item's user property `attrib`, empty when it has none; nothing
  // when it could not be read.
  virtual std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib,
                                                                 const ItemPtr& item) = 0;
  // True once the hub terminated: a report under way stops at its next
  // step, and what it had not sent stays due.
  virtual bool Terminated() const = 0;
};
