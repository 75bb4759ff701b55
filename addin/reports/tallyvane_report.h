// The add-in's report object: the report settings, kept in the registry,
// and the report builder that turns a range of days of the work log and
// the user's calendar meetings into a CSV file and an HTML or plain-text
// report; plus the hub's report operations that put reports into mail.
//
// Every operation guards its steps: a failing step writes one line under
// "TLReport" (the operation's name, the failure and ":" with the step
// label, which all operations share) and the next step runs. Nothing is
// raised. Outlook's thread only; a progress dialog's update lets other
// events run, so one report may run inside another (each keeps its own
// accumulators; the step label and the bar colour are shared).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "addin-shared/function_ref.h"
#include "addin-shared/log_sink.h"
#include "addin/hub/report_service.h"

class GuardedSteps;
class ProgressBarForm;
class TallyvaneStrings;
namespace platform::fso { class FileSystemObject; class TextStream; }
namespace platform::outlook { class Application; class AppointmentItem; class Items; class MAPIFolder; class MailItem; }
namespace report_text { class TextOut; }

// The groupings of a report (also the report object's mProject ... mDate).
enum ReportType : int32_t {
  kReportByProject = 1,
  kReportByApplication = 2,
  kReportByDescription = 3,
  kReportByDate = 4,
};

class TallyvaneReport : public Report {
 public:
  TallyvaneReport();
  ~TallyvaneReport() override;

  // Settings (report_settings.cc).
  void Initialize(ReportHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                  LogSink* LogObj) override;
  void Terminate() override;
  bool DailyReportSettings(bool reportOn, const std::string& email) override;
  bool WeeklyReportSettings(bool reportOn, const std::string& email, int32_t day) override;
  bool SetSchedReportType(int32_t report) override;
  bool SetReportFlags(bool WorkWeek, bool HTMLonly, bool includeAllDay) override;
  void KeepSettings() override;
  void PutBackSettings() override;
  void SetLastSentDaily(Date day) override;
  void SetLastSentWeekly(Date day) override;

  // The report's title: "Tallyvane Report (By Project) " and the long
  // date of the first day, with " - " and the last day's when they differ.
  std::string BuildHeader(Date startDate, Date enddate, int32_t reportType) override;

  // How a report's gathering ended: every day read; cancelled by the user
  // or the hub's end; or some of its data could not be read, so that its
  // figures may be short.
  enum class BuildOutcome { kComplete, kCancelled, kIncomplete };
  // Builds the report of the days from `startDate` to `enddate`: HTML, or
  // plain text with `textReport`; "" when cancelled or when the hub
  // terminated meanwhile. With `createCSVFile` the lines go to a new file
  // in the data folder, given its final name "Tallyvane <dates>.csv"
  // (`csvFilePath`) only once complete; a cancelled, short or failed run
  // leaves no file and `csvFilePath` "".
  std::string BuildReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                          bool createCSVFile, std::string& csvFilePath, bool textReport,
                          bool WorkDayOnly, bool includeAllDayMeetings, BuildOutcome& outcome);
  std::string CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed, bool createCSVFile,
                           std::string& csvFilePath, bool textReport, bool WorkDayOnly,
                           bool includeAllDayMeetings) override;

  // Sorts entries inLow..inHi of `vArray` by byte order.
  static void QuickSort(std::vector<std::string>& vArray, int32_t inLow, int32_t inHi);

  // The hub's report operations (report_mail.cc, scheduled_reports.cc).
  void CreateReport(Date startDate, Date enddate, int32_t reportType, bool detailed,
                    bool createCSVFile, bool HTMLFormat, bool WorkDayOnly, const std::string& emailTo,
                    bool includeAllDayMeetings) override;
  void CreateScheduledReports() override;
  void ReportProblem(const std::string& body, Date day, bool All, bool cancelled) override;

  std::string mTraceInfo;

 private:
  friend class ReportTestAccess;

  // A group's detail lines, written one to a line; the group of the empty
  // value starts with one empty line.
  using DetailLines = std::vector<std::string>;
  // What one report gathers over its days.
  struct Accumulators {
    std::vector<std::string> attributes{""};
    std::vector<int32_t> times{0};
    std::vector<DetailLines> details{DetailLines{""}};
    std::unordered_map<std::string, size_t> index{{"", 0}};
    int32_t totalMins = 0;
    std::vector<std::string> meetingProjects{""};
    std::vector<int32_t> meetingTimes{0};
    std::unordered_map<std::string, size_t> meetingIndex;
    int32_t totalMeetingMins = 0;
    std::string meetingDetails;
    // False once a step that reads the report's data failed.
    bool complete = true;
    // Runs a step that reads the report's data; a failure (logged by
    // `steps`) marks the report short.
    bool Read(GuardedSteps& steps, FunctionRef<void()> step);
  };
  // How one report gathers a day.
  struct Gathering {
    int32_t startMins = 0;
    int32_t endMins = 1440;
    // The calendar's work day, which an all-day meeting counts as.
    int32_t workStartMins = 480;
    int32_t workEndMins = 1020;
    std::string detailType;
    bool detailed = false;
    bool html = false;
    bool includeAllDayMeetings = true;
    platform::fso::TextStream* csv = nullptr;
    ProgressBarForm* progress = nullptr;
    // The user's calendar, found on the first day and kept for the others.
    mutable std::shared_ptr<platform::outlook::MAPIFolder> calendar;
  };
  // A day's meeting detail lines; past the hundredth they are dropped and
  // the day's lines stay unsorted.
  struct DayLines {
    std::vector<std::string> lines;
    bool overflow = false;
  };
  // How a report mail ended: sent; shown to the user; kept in Drafts when
  // it could be neither sent nor shown; cancelled by the user or the hub's
  // end; not made because another long run was under way or, for a
  // scheduled report, its import did not bring the work log up to date;
  // failed: no mail could be created, or it could be neither sent, shown
  // nor saved.
  enum class MailOutcome { kSent, kShown, kSaved, kCancelled, kNotMade, kFailed };

  // Day gathering (report_day_gathering.cc): the folder's items within the
  // day's window, by start, null when they could not be read;
  // GetReportInfo is true when cancelled.
  std::shared_ptr<platform::outlook::Items> ItemsOfWindow(const std::shared_ptr<platform::outlook::MAPIFolder>& folder,
                                                          Date day, const Gathering& how, GuardedSteps& steps);
  bool GetReportInfo(Date day, const Gathering& how, Accumulators& acc);
  // Whether `item` is an appointment left in the work log `folder` beside
  // its activity copy (its delete failed as the copy was made): the copy is
  // counted, not it. A read that fails marks the report short.
  bool IsLeftBesideItsCopy(platform::outlook::AppointmentItem& item,
                           const std::shared_ptr<platform::outlook::MAPIFolder>& folder, GuardedSteps& steps,
                           Accumulators& acc);
  std::string GroupValue(platform::outlook::AppointmentItem& item, const std::string& detailType);
  // Meetings of a day (report_meetings.cc).
  void GetCalendarInfoForDay(Date day, const Gathering& how, Accumulators& acc);
  void CountMeeting(platform::outlook::AppointmentItem& item, const Gathering& how,
                    const std::string& dayText, const std::string& longDay, int32_t minutes,
                    Date start, Date end, DayLines& dayLines, Accumulators& acc);

  // Lines (report_lines.cc). A CSV or detail line with a piece that could
  // not be read raises instead of coming back short.
  std::string ToCSVLine(platform::outlook::AppointmentItem& item, const std::string& dayText,
                        bool isMeeting, int32_t minutes, Date startTime, Date endTime);
  std::string ToDetailString(platform::outlook::AppointmentItem& item, const std::string& detailType,
                             bool HTMLFormat, const std::string& dayText, bool isMeeting,
                             int32_t minutes, Date startTime, Date endTime);
  void UpdateTimeArrays(std::string project, int32_t minutes, Accumulators& acc);
  void BuildLine(int32_t totalMinutes, std::string& lines, const std::string& content, int32_t minutes,
                 const std::string& lineTemplate, bool activityColours);
  std::string BuildTail(int32_t totalMinutes);
  // Appends the detail blocks to `text`; DetailRoom is about what they take.
  void BuildDetail(report_text::TextOut& text, size_t lastIndex, const std::vector<std::string>& titleArray,
                   const std::vector<DetailLines>& listArray, bool HTMLFormat, const std::string& detailTemplate);
  static size_t DetailRoom(size_t lastIndex, const std::vector<DetailLines>& listArray,
                           const std::string& detailTemplate);
  // The activity's minutes: its "Duration" property, else the item's own.
  std::string DurationText(platform::outlook::AppointmentItem& item);

  // Builder pieces (report_builder.cc).
  std::string PlainTextForm(const Accumulators& acc, bool detailed);
  std::string HTMLForm(const Accumulators& acc, const std::string& criteria, bool detailed);
  std::string ReadTemplate(const std::string& name, const std::string& trace);

  // Mail (report_mail.cc).
  MailOutcome MailReport(Date startDate, Date enddate, int32_t reportType, bool HTMLFormat,
                         bool WorkDayOnly, const std::string& emailTo, bool includeAllDayMeetings,
                         const std::string& periodKey);
  void SetReportBody(platform::outlook::MailItem& mail, const std::string& text, bool HTMLFormat);
  // The report with `notes` as its first lines: for a report shown to the
  // user instead of sent, where to send it and what it lacks.
  std::string NotedReport(const std::string& text, bool HTMLFormat, const std::vector<std::string>& notes);
  // What the log says of an import that did not bring the work log up to
  // date.
  static std::string ShortfallText(ImportShortfall shortfall);
  // A refusal of the e-mail security guard switches the hub to showing
  // mails instead of sending them.
  void NoteSecurityFailure(int32_t number, const std::string& description, const std::string& what);

  // Scheduled reports (scheduled_reports.cc): false when the pass must end.
  bool SendDailyReports(Date today);
  bool SendWeeklyReports(Date today);
  bool SendPeriod(const std::string& schedule, Date first, Date last, const std::string& emailTo);
  // Imports what is pending before the `schedule` reports; false when the
  // work log could not be brought up to date: the pass ends, and what is
  // due waits for the next pass whose import is complete.
  bool ImportBefore(const std::string& schedule, int32_t days);
  // The last period of `schedule` known sent, after settling a pending one,
  // and whether that one was found in Sent Items: the pass that sent it
  // ended before it could record it. A pending period whose mail cannot be
  // looked for, or that was found but cannot be recorded as sent, stays
  // pending, and the pass is deferred: sent again, it might reach the
  // reader twice.
  struct PeriodsSent {
    std::optional<Date> last;
    bool found_pending = false;
  };
  PeriodsSent LastPeriodSent(const std::string& schedule);
  // Whether a mail of the period is in Sent Items; nullopt when they cannot
  // be read.
  std::optional<bool> PeriodInSentItems(const std::string& periodKey);

  TallyvaneStrings& Strings();
  // The add-in has ended (this object's Terminate or the hub's), perhaps at
  // a pump of the report's own progress dialog: a report under way stops.
  bool Ended() const { return mMain == nullptr || mMain->Terminated(); }
  // A user property of the item as text; "" when it has none. Raises when
  // it could not be read: a report's figures never take that for "none".
  std::string Attribute(const std::string& name, platform::outlook::AppointmentItem& item);
  std::shared_ptr<platform::outlook::Application> Outlook();
  // `member` takes `day` even when the registry refuses it (false);
  // `refused` tells whether the registry now holds another day.
  bool StoreLastSent(const char* operation, const char* value, Date day, Date& member, bool& refused);
  // Makes `schedule`, being switched on, count from yesterday: its period
  // records older than `oldestKept` forgotten, then its last-sent day
  // stored. False when the registry refused either: the schedule must not
  // be switched on then.
  bool SwitchOnCounted(const std::string& schedule, Date oldestKept, const char* lastSentValue, Date& lastSent,
                       bool& refused);
  // Forgets the period records of `schedule` older than `oldestKept`;
  // false when one could not be removed.
  bool ForgetPeriodsSent(const std::string& schedule, Date oldestKept);

  ReportHub* mMain = nullptr;
  LogSink* mDebugLog = nullptr;
  std::unique_ptr<platform::fso::FileSystemObject> mFileSystem;
  std::string mStepLabel;
  int32_t mBarCount = 0;
  // Why the last report built has no CSV file (path and reason); "" when it
  // has one.
  std::string csv_refusal_;
  // A scheduled report could not be made or went nowhere (neither sent,
  // shown nor saved): what is due waits for the next session rather than
  // failing at every event.
  bool scheduled_reports_deferred_ = false;
  // The last-sent day in force was refused by the registry, which still
  // holds an older one (perhaps of a schedule switched off long ago): the
  // next save of the schedule writes it again, or the next session would
  // report every day since that older one.
  bool daily_last_sent_refused_ = false;
  bool weekly_last_sent_refused_ = false;
  // The dialog's settings as KeepSettings found them.
  struct DialogSettings {
    bool send_daily = false;
    bool send_weekly = false;
    std::string daily_to;
    std::string weekly_to;
    int32_t weekly_day = 1;
    int32_t scheduled_type = 0;
    bool html = true;
    bool work_week_only = false;
    bool all_day = true;
  };
  DialogSettings InForce() const;
  std::optional<DialogSettings> kept_settings_;
};
