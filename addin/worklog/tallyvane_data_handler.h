// The import of the tracker's granule files into the work log. Each day's
// file, from the oldest still pending, is read from the day's mark in the
// bookkeeping file: a primary granule makes an activity item, a
// continuation extends the item its activity made in the previous
// granule, a detail enriches the item of its primary. A granule may hold
// several activities. A past day's file read to its end is retired once a later
// day has a file of its own.
//
// Kill safety: the lines that share an end time (a granule's lines and
// its details) form a group, saved together with the marks it reaches in
// the store's record: the store holds a group whole or not at all, and
// knows how far the import got. A group is taken once a line of a later
// one follows it, or at the end of a file that no granularizer is
// appending to, today's as a past day's (a later day has a file, or the
// file was read while no granularizer wrote: writer_at_rest.h): the last
// group of a file read while it was written may not be whole yet, nor
// that of a file that ends in part of a line, which waits with it for a
// later run. The bookkeeping file is replaced once, at
// the run's end; a day's mark in it that is behind the store's record
// (the run killed before the file was replaced, or its replacement
// failed) goes by the record. So whenever a run is killed, nothing is
// imported twice or lost.
//
// Every step is guarded and logged under "TLDataHandler"; nothing is
// raised. Outlook's thread only; a run that an event enters again returns
// at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addin/hub/work_log_service.h"
#include "addin/worklog/day_clock.h"
#include "addin/worklog/granule_groups.h"
#include "addin/worklog/import_marks.h"
#include "addin/worklog/slot_fields.h"

class GuardedSteps;
class ProgressBarForm;
namespace platform::fso { class TextStream; }
namespace platform::outlook {
class MAPIFolder;
class SavedTogether;
}  // namespace platform::outlook

// What one granule line says of an activity.
struct ActivityFields {
  std::string description;
  std::string application;
  std::string contacts;
  int32_t duration = 0;  // minutes, as minute boundaries crossed
  platform::locale::Date startTime = 0;
  platform::locale::Date endTime = 0;
  std::string body;
  std::string project;  // the slot's own project, or ""
  bool active = false;  // the slot saw keyboard or mouse input
};

// A line's times, as the import reads them: null when the line is no whole
// slot with valid times, which the import passes over.
std::optional<LineTimes> TimesOf(const std::optional<SlotFields>& slot);

class TallyvaneDataHandler : public DataHandler {
 public:
  using Date = platform::locale::Date;

  TallyvaneDataHandler();
  ~TallyvaneDataHandler() override;

  void Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                  std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) override;
  // Marks the handler ended. A run in progress finishes its line, writes
  // its marks and returns.
  void Terminate() override;

  std::optional<int32_t> SyncData(int32_t loadRange, bool forceSync = false) override;
  ImportShortfall LastRunShortfall() const override { return shortfall_; }

  // The activity of one granule line of the day `dayDate`.
  void ExtractData(const SlotFields& objXML, Date dayDate, ActivityFields& fields);
  // `towrap` in double quotes; "None" and "" unchanged.
  std::string wrapped(const std::string& towrap);
  // A window title without the application's name.
  std::string StripAppInfo(const std::string& description, const std::string& application);

  std::string mTraceInfo;

 private:
  // The lines of an open granule file after its header, read at once (a
  // read that fails ends them, logged); closes the file. `cut`, when
  // given, tells whether the last line lacks its line end.
  std::vector<std::string> ReadLines(platform::fso::TextStream& stream, bool* cut = nullptr);
  // The lines of a day's granule file, opened in the step `label`, for
  // placing a mark; null when it cannot be opened.
  std::optional<std::vector<std::string>> DayLines(GuardedSteps& steps, const std::string& file,
                                                   const std::string& label);
  // Imports a granule file's `lines` (`slots` = SlotsOf(lines)) from `mark`
  // on; true when reading stopped early (cancelled, an item could not be
  // made, the marks could not be written, the handler ended). The granule at
  // the file's end is taken only when `lastIsWhole` (nothing was writing it
  // as it was read) and the file's last line is a whole slot.
  bool ParseFile(const std::vector<std::string>& lines, const std::vector<std::optional<SlotFields>>& slots, Date day,
                 int32_t mark, ProgressBarForm& progress, bool showProgress, bool lastIsWhole);
  // The line's keys as the import reads them: bytes that are not UTF-8
  // through the code page, a NUL as U+FFFD; null when it is no whole slot.
  std::optional<SlotFields> SlotOf(const std::string& line);
  std::vector<std::optional<SlotFields>> SlotsOf(const std::vector<std::string>& lines);
  // The times of the whole slots of `lines`, in file order.
  std::vector<LineTimes> WholeLineTimes(const std::vector<std::string>& lines);
  static std::vector<LineTimes> WholeLineTimes(const std::vector<std::optional<SlotFields>>& slots);
  // The moment of the last granule among a file's `slots` (-1 without any).
  int32_t LastMoment(const std::vector<std::optional<SlotFields>>& slots, Date day);
  // The latest end among the lines of `day` before its clock went back
  // (-1 without any).
  int32_t FirstPassEnd(const std::vector<std::string>& lines, Date day);
  // The mark that `day`'s retired copy gives its granule file `lines`, when
  // the file came back after the day was retired: the moment of the copy's
  // last line when the file is the day written again from its start, -1
  // when it was begun afresh or there is no copy. Null when the copy cannot
  // be read: a mark too early would import the day twice.
  std::optional<int32_t> RetiredCopyMark(GuardedSteps& steps, const std::vector<std::string>& lines, Date day);
  // `slot` is SlotOf(line).
  bool ParseLine(const std::string& line, const std::optional<SlotFields>& slot, Date day, int32_t mark,
                 ProgressBarForm& progress, bool showProgress);

  // The saves of the group in hand, made together: opened at its first
  // line, committed with the day's mark at its end (false when it could
  // not be kept: the run stops), dropped (undone) when the run stops
  // halfway through it.
  bool OpenGroup();
  bool CommitGroup();
  void DropGroup();
  // Notes why a failure stops the run, for the log line that says where
  // it stopped; true, as the line kinds return to stop.
  bool StopRun(std::string why);
  // The progress window, shown and updated between groups; a cancel there
  // stops the read before the next group.
  void ShowProgress(ProgressBarForm& progress, bool showProgress);

  // The line kinds; each returns false when the line is handled, true
  // when reading must stop.
  bool Continuation(ActivityFields& fields, int32_t end, int32_t mark);
  bool Detail(const SlotFields& slot, const std::string& line, ActivityFields& fields);
  bool NewActivity(ActivityFields& fields, int32_t end, int32_t mark);
  // An item of the work log with the activity it holds.
  struct LoggedItem {
    WorkLog::AppointmentPtr item;
    std::string id;
    int64_t start;  // minutes
    std::string application;  // its "Type"
    std::string description;
    std::string imported;  // the description the import last wrote
  };
  // The lookups below answer nothing (nullopt) when a read they rest on
  // failed: "no item" would make a continuation a second item of its
  // activity, so the run stops before the line and reads it again later.
  std::optional<std::vector<LoggedItem>> ItemsEndingAt(Date end);
  std::optional<bool> EndsInLog(const WorkLog::AppointmentPtr& item, Date end);
  // The kept last item, when it still ends at `end` and lies in the work
  // log; else the work log's item ending then, or null.
  std::optional<WorkLog::AppointmentPtr> LastItemEndingAt(Date end);
  // `item` as the last item when it still ends at `end` in the work log;
  // else none.
  std::optional<WorkLog::AppointmentPtr> UseItemEndingAt(const WorkLog::AppointmentPtr& item, Date end);
  // The item a continuation line extends: its own activity's, ending at
  // the previous granule's end; null when there is none. `chain_start` is
  // where the line's chain of granules began.
  std::optional<WorkLog::AppointmentPtr> ItemContinuedBy(const ActivityFields& fields, Date previous_end,
                                                         Date chain_start);
  // The item of the primary a detail line was written for.
  std::optional<WorkLog::AppointmentPtr> ItemOfDetail(const SlotFields& slot, const std::string& line, Date end);
  // Keeps `item` and its body as the last item; false, keeping none, when
  // its body could not be read.
  bool RememberLastItem(WorkLog::AppointmentPtr item);
  void ForgetLastItem();

  // Bookkeeping: reading (no pending day's mark behind the store's record;
  // a missing or empty file, or a malformed text, which is kept aside,
  // gives marks rebuilt from the work log for the pending days; null when
  // they cannot be had), the record written with a group, and the file's
  // atomic replacement at the run's end. An entry of a day that is none, or
  // lies after `today`'s next day, makes the text malformed.
  std::optional<ImportMarks> ReadMarks(GuardedSteps& steps, const std::vector<Date>& pending, Date today);
  std::optional<ImportMarks> RebuildMarks(GuardedSteps& steps, const std::vector<Date>& pending,
                                          const std::optional<ImportMarks>& record);
  // The moment of the last line of `day`'s file that `mark` passes and
  // that ends with an item of the work log (`ends`, in minutes), -1 for
  // none; null when the file cannot be read.
  std::optional<int32_t> LastMomentHeld(GuardedSteps& steps, Date day, int32_t mark, const std::set<int64_t>& ends);
  // Marks kept as times of the day (old_marks.cc), as moments; null when a
  // day's file, needed to place a mark in the hour shown twice, cannot be
  // read.
  std::optional<ImportMarks> MomentsOfOldMarks(GuardedSteps& steps, const ImportMarks& marks);
  // Which pass of the hour shown twice on `day` a mark kept as a time of
  // the day reached, as the work log's items ending then tell.
  enum class MarkedPass { kFirst, kSecond, kUntold, kUnread };
  MarkedPass PassByItems(const std::vector<std::string>& lines, Date day, int32_t mark);
  // The moment of a plain mark after the hour shown twice on `day`, which
  // is `mark` as a moment or `later` as a time of the day: the reading the
  // work log's items hold, else MomentEndingALine. Null when the work log
  // cannot be read.
  std::optional<int32_t> MomentOfPlainMark(const std::vector<std::string>& lines, Date day, int32_t mark,
                                           int32_t later);
  // Of two moments a mark may stand for on `day`, the one at which one of
  // its `lines` ends, read in file order; the earlier when both or neither.
  int32_t MomentEndingALine(const std::vector<std::string>& lines, Date day, int32_t earlier, int32_t later);
  void RecordMarks(platform::outlook::SavedTogether& together, const ImportMarks& marks);
  bool WriteMarks(GuardedSteps& steps);

  // The data folder and the import's record in it, the folder made when
  // missing; "" for a refused folder.
  void TakeDataFolder();
  std::string GranuleFile(Date day) const;
  std::string RetiredFile(Date day) const;
  bool GranuleFileExists(Date day) const;

  WorkLogHub* main_ = nullptr;
  LogSink* log_ = nullptr;
  bool terminated_ = false;

  std::string mStepLabel;
  int32_t mLineCount = 0;
  int32_t mShownLines = 0;  // the line count at the last progress update
  bool mItemWritten = false;
  WorkLog::AppointmentPtr mLastItem;
  std::optional<std::string> mLastBody;  // null: the e-mail guard keeps it from the add-in
  bool mBusy = false;
  ImportShortfall shortfall_ = ImportShortfall::kFailed;
  std::string mHistoryPath;
  std::string mDataFolder;
  Date mEarliestDay = 0;

  // The run in progress: the work log's folder and its id (read at its
  // first use in a run, "" until then), its marks, the saves of the group
  // in hand (open while there is one) and the day being read.
  std::shared_ptr<platform::outlook::MAPIFolder> log_folder_;
  std::string work_log_id_;
  ImportMarks marks_;
  std::unique_ptr<platform::outlook::SavedTogether> together_;
  struct DayRead {
    int32_t day = 0;     // yyyymmdd
    int32_t group = -1;  // the moment the group of the last handled line ends
    int32_t group_clock = -1;  // what the clock read then (DayClock::LastClock)
    // Reading is to stop (cancel, the add-in ends) once the group in hand
    // is finished.
    bool stopping = false;
    // The moment from which lines wait for a later run (the last granule
    // of a file still written), and how many waited.
    int32_t held = 0;
    int held_lines = 0;
    // The file was taken to its end: its last granule was whole.
    bool end_whole = true;
    // The user cancelled at the progress window.
    bool cancelled = false;
    // Why a failure stopped the reading; empty while none did.
    std::string stopped_by;
  };
  DayRead read_;
  GranuleGroups groups_;
  DayClock clock_;  // of the day being read
};
