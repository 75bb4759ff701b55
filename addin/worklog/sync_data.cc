// The import driver: which days are pending, their marks in the
// bookkeeping file, and the retirement of a past day's granule file.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/work_log_filters.h"
#include "addin/worklog/mark_layout.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/writer_at_rest.h"
#include "common/tracker_writer_mutex.h"
#include "platform/fso/file_system_object.h"
#include "platform/locale/clock_change.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/saved_together.h"
#include "platform/win/folder_lock.h"
#include "platform/win/tell_once.h"
#include "platform/win/win32_kernel.h"
#include "platform/win/writable_file.h"

using platform::locale::Date;
using platform::locale::DateForm;
using platform::locale::FormatDate;
using platform::locale::FormatNumber;

namespace {

const char kRevision[] = "datahandler 2.1";

std::string DayText(Date day) { return FormatDate(day, "yyyymmdd"); }
int32_t DayNumber(Date day) { return std::stoi(DayText(day)); }

// Clears a flag when the run ends, however it ends.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

TallyvaneDataHandler::TallyvaneDataHandler() = default;
TallyvaneDataHandler::~TallyvaneDataHandler() = default;

std::string TallyvaneDataHandler::GranuleFile(Date day) const {
  return platform::fso::FileSystemObject().BuildPath(mDataFolder, "tracker_granules" + DayText(day) + ".out");
}

std::string TallyvaneDataHandler::RetiredFile(Date day) const {
  return platform::fso::FileSystemObject().BuildPath(mDataFolder, "tracker_granules(done)" + DayText(day) + ".out");
}

void TallyvaneDataHandler::TakeDataFolder() {
  mDataFolder = Required(main_->CommonUtils()).GetDataFolderName();
  mHistoryPath = platform::fso::FileSystemObject().BuildPath(mDataFolder, Required(main_->Strings()).mHistoryFile);
}

bool TallyvaneDataHandler::GranuleFileExists(Date day) const {
  return platform::fso::FileSystemObject().FileExists(GranuleFile(day));
}

void TallyvaneDataHandler::Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application>,
                                      std::shared_ptr<platform::outlook::NameSpace>, LogSink* LogObj) {
  main_ = main;
  log_ = LogObj;
  mTraceInfo = "TLDataHandler";
  ForgetLastItem();
  mBusy = false;
  GuardedSteps steps(log_, mTraceInfo, "");
  steps.Attempt([&] { TakeDataFolder(); });
  steps.Trace("unloaded?");
  Date today = platform::locale::Today();
  mEarliestDay = today;
  int32_t days = 62;
  steps.Attempt([&] { days = Required(main_->Config()).mSavedDataDays; });
  for (int32_t n = 1; n <= days; ++n) {
    Date day = platform::locale::AddDays(today, -n);
    if (GranuleFileExists(day)) mEarliestDay = day;
  }
  steps.Trace(std::string("Initialize ") + kRevision);
}

void TallyvaneDataHandler::Terminate() {
  // A run in progress reads this and stops after its line; nothing it
  // uses is released here.
  terminated_ = true;
  mStepLabel.clear();
}

std::optional<int32_t> TallyvaneDataHandler::SyncData(int32_t, bool) {
  shortfall_ = mBusy ? ImportShortfall::kBusy : ImportShortfall::kFailed;
  if (terminated_ || mBusy) return std::nullopt;
  GuardedSteps steps(log_, mTraceInfo, "SyncData error ", " ", mStepLabel);
  // Asked again at each run: a folder removed while Outlook runs is made
  // again here, and a refused one gives no path, which nothing can hold.
  steps.Run([&] { TakeDataFolder(); });
  // One import at a time on the data folder, whichever session or profile
  // runs it, from reading the marks to writing them: a day is never read
  // from a mark another import is about to move. The run that finds the
  // folder held leaves the day to its next sync.
  std::unique_ptr<platform::win::FolderLock> hold = platform::win::FolderLock::TryHold(mDataFolder);
  if (hold == nullptr) {
    const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
    steps.Trace(held ? "another import holds " + mDataFolder + ": nothing imported"
                     : "the data folder cannot be opened: nothing imported");
    if (held) shortfall_ = ImportShortfall::kBusy;
    return std::nullopt;
  }
  // The run keeps the folder it saves into and whose store holds its
  // record, also when the add-in ends meanwhile.
  log_folder_ = nullptr;
  work_log_id_.clear();
  if (!steps.Run("the work log", [&] { log_folder_ = main_->GetWorkLog(); }) || log_folder_ == nullptr) {
    steps.Trace("the work log cannot be had: nothing imported");
    return std::nullopt;
  }
  BusyScope busy(mBusy);
  ProgressBarForm progress;
  main_->SetBufferedTrace(true);

  Date today = platform::locale::Today();
  int32_t saved_days = 62;
  steps.Run([&] { saved_days = Required(main_->Config()).mSavedDataDays; });
  // Never more than the days whose files are kept, also when the clock
  // jumped forward.
  int32_t load_range = static_cast<int32_t>(
      std::min<int64_t>(platform::locale::DiffDays(mEarliestDay, today), saved_days));
  steps.Trace("earliest day: " + FormatDate(mEarliestDay, DateForm::kGeneralDate));

  Date first = platform::locale::AddDays(today, -load_range);
  std::vector<bool> exists;
  std::vector<std::optional<double>> written;  // when each day's file was last written
  std::vector<Date> pending;
  for (Date d = first; d <= today; d = platform::locale::AddDays(d, 1)) {
    exists.push_back(GranuleFileExists(d));
    written.emplace_back();
    if (!exists.back()) continue;
    pending.push_back(d);
    steps.Run([&] { written.back() = platform::fso::FileSystemObject().GetFile(GranuleFile(d))->DateLastModified(); });
  }
  std::optional<ImportMarks> marks = ReadMarks(steps, pending, today);
  if (!marks) {
    // The malformed text could not be kept aside, or the marks could not
    // be rebuilt: nothing is written over the bookkeeping and nothing is
    // imported in this run.
    main_->SetBufferedTrace(false);
    steps.Trace("Exiting syncdata");
    return std::nullopt;
  }
  marks_ = std::move(*marks);
  // From here each pending day read lowers this again; a run stopped
  // before this point keeps them all pending for the next one.
  mEarliestDay = today;
  mItemWritten = false;

  steps.SetLabel("looping through");
  // A past day's file is retired only once the tracker has gone on to a
  // later day, whose file it begins after the earlier day's last granule:
  // until a later day's file is written since, the tracker may still be
  // writing the day. A later day's file made before is no sign: the clock
  // set back across midnight brings the tracker back to the earlier day.
  auto later_file_written_since = [&](size_t index) {
    if (!written[index]) return false;
    for (size_t later = index + 1; later < exists.size(); ++later) {
      if (written[later] && *written[later] >= *written[index]) return true;
    }
    return false;
  };
  bool complete = true;
  // A day's file that could not be opened: the run failed, whatever the
  // user pressed later.
  bool unread = false;
  std::set<int32_t> pending_past;
  platform::fso::FileSystemObject fso;
  for (size_t i = 0; i < exists.size(); ++i) {
    Date d = platform::locale::AddDays(first, static_cast<int64_t>(i));
    if (i == 0) steps.Trace("first day loaded should be earliest: " + FormatDate(d, DateForm::kGeneralDate));
    if (!exists[i]) continue;
    bool past = d < today;
    int32_t day = DayNumber(d);
    const bool finished = past && later_file_written_since(i);
    // Until then, a past day's file is written only by a tracker that still
    // runs: with none running, its last granule is whole, though the file
    // stays pending for the granule a tracker that ended kept back and
    // writes at its next start.
    std::optional<WriterAtRest> tracker_at_rest;
    if (past && !finished) tracker_at_rest.emplace(kTrackerWriterMutexName);
    // A running tracker's granularizer writes whole granules in batches:
    // read between two of them, a file's last granule is whole, today's
    // too. Held only for the read, so that the next batch barely waits.
    std::optional<WriterAtRest> appends_at_rest;
    if (!finished) appends_at_rest.emplace(kGranuleAppendMutexName);
    // A day that cannot be read stays pending: the run failed, and the
    // next one reads the day again.
    const auto leave_unread = [&] {
      complete = false;
      unread = true;
      if (past) {
        pending_past.insert(day);
        mEarliestDay = std::min(mEarliestDay, d);
      }
    };
    std::shared_ptr<platform::fso::TextStream> stream;
    if (!steps.Run([&] { stream = fso.OpenOwnTextFile(GranuleFile(d)); })) {
      leave_unread();
      continue;
    }
    const ImportMarks::Entry* found = marks_.FindEntry(day);
    int32_t mark = found ? found->mark : -1;
    steps.Trace(found ? "dayoffset: " + std::to_string(day) : "Create zero ");
    steps.Trace("Last count: " + std::to_string(mark));
    mItemWritten = false;
    bool cut = false;
    const std::vector<std::string> lines = ReadLines(*stream, &cut);
    // Each line is read once, for the mark, the granule at the end and the
    // import.
    const std::vector<std::optional<SlotFields>> slots = SlotsOf(lines);
    if (found) {
      mark = MarkInLayout(WholeLineTimes(slots), platform::locale::ClockChangeOn(d), found->mark, found->clock);
      if (mark != found->mark) {
        steps.Trace("the day was written again in other granules since its mark: placed at " + std::to_string(mark));
      }
    }
    const bool no_tracker = tracker_at_rest && tracker_at_rest->held();
    const bool between_batches = appends_at_rest && appends_at_rest->held();
    appends_at_rest.reset();
    if (cut) steps.Trace(GranuleFile(d) + " ends in part of a line: its last granule waits for it");
    const std::optional<int32_t> retired_mark = RetiredCopyMark(steps, lines, d);
    if (!retired_mark) {
      steps.Trace("the retired copy of " + GranuleFile(d) + " cannot be read: the day is left for a later run");
      leave_unread();
      continue;
    }
    if (*retired_mark > mark) {
      mark = *retired_mark;
      steps.Trace("the day's file came back after it was retired: its lines to " + std::to_string(mark) +
                  " were imported");
    }
    read_ = DayRead();
    read_.day = day;
    read_.group = mark;
    const bool last_whole = !cut && (finished || no_tracker || between_batches);
    if (!cut && no_tracker) steps.Trace("no tracker writes " + GranuleFile(d) + ": its last granule is whole");
    if (!cut && !no_tracker && between_batches) {
      steps.Trace("no granules were being written to " + GranuleFile(d) + ": its last granule is whole");
    }
    tracker_at_rest.reset();
    bool incomplete = ParseFile(lines, slots, d, mark, progress, true, last_whole);
    if (incomplete) complete = false;

    bool retired = false;
    // A day whose last line waits is not done with.
    if (finished && !incomplete && read_.end_whole) {
      steps.SetLabel("retire");
      // One replacing rename: the day's file is either still pending under
      // its plain name or retired, never lost in between.
      if (MoveFileExA(GranuleFile(d).c_str(), RetiredFile(d).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        marks_.Remove(day);
        retired = true;
      } else {
        steps.Trace("could not retire " + GranuleFile(d) + ": the day stays pending");
      }
    }
    if (!retired) {
      const int32_t stored = marks_.Find(day).value_or(-1);
      if (stored > mark) steps.Trace("New Last second count: " + FormatNumber(stored, "00000"));
      if (past) {
        pending_past.insert(day);
        mEarliestDay = std::min(mEarliestDay, d);
      }
    }
    if (incomplete) {
      mEarliestDay = std::min(mEarliestDay, d);
      break;
    }
  }

  steps.SetLabel("Cleanup");
  int32_t today_number = DayNumber(today);
  if (complete && marks_.Find(today_number)) {
    // After a complete run the text holds today's entry and the entries
    // of past days that are still pending, nothing older; and those of
    // days after today, which a clock set back across midnight left: the
    // clock reaches them again, and their lines imported stay imported.
    marks_.RemoveUnless([&](const ImportMarks::Entry& entry) {
      return entry.day >= today_number || pending_past.count(entry.day) != 0;
    });
  }
  WriteMarks(steps);
  steps.Run([&] { progress.Unload(); });
  main_->SetBufferedTrace(false);
  steps.Trace("Exiting syncdata");
  if (!complete) {
    // Stopped by the user's cancel alone, the run failed nothing.
    const bool cancelled = read_.cancelled && read_.stopped_by.empty() && !unread && !terminated_;
    shortfall_ = cancelled ? ImportShortfall::kCancelled : ImportShortfall::kFailed;
    return std::nullopt;
  }
  return load_range;
}

namespace {

// The store's record of the marks, written with every group it holds.
std::string MarksRecord(const std::string& history) { return history; }
// The marks text as moments, recorded by every import that keeps marks as
// moments. A store without it has only met bookkeeping written when marks
// were times of the day; once it has it, every import of the machine (each
// profile runs the same add-in) writes moments.
std::string MomentsRecordName(const std::string& history) { return history + " in moments"; }

}  // namespace

std::optional<ImportMarks> TallyvaneDataHandler::ReadMarks(GuardedSteps& steps, const std::vector<Date>& pending,
                                                         Date today) {
  std::string text;
  platform::fso::FileSystemObject fso;
  std::shared_ptr<platform::fso::TextStream> stream;
  // Before the first import there is no history yet: that is no failure.
  if (!fso.FileExists(mHistoryPath) ||
      !steps.Run("history", [&] { stream = fso.OpenOwnTextFile(mHistoryPath); })) {
    steps.Trace("no history");
  } else {
    if (!steps.Run([&] { text = stream->ReadAll(); }) &&
        steps.failure().description.find("Input past end") != std::string::npos) {
      steps.Trace("Finished file");
    }
    steps.Run([&] { stream->Close(); });
    steps.Trace("history: " + text);
  }
  const std::string& name = Required(main_->Strings()).mHistoryFile;
  std::optional<std::string> recorded, in_moments;
  if (!steps.Run("read the store's record", [&] {
        recorded = platform::outlook::ReadRecord(*log_folder_, MarksRecord(name));
        in_moments = platform::outlook::ReadRecord(*log_folder_, MomentsRecordName(name));
      })) {
    steps.Trace("the store's record cannot be read: import skipped");
    return std::nullopt;
  }
  // An entry in the form of moments says so itself; one in the form both
  // kinds of marks were written in is what this store's record says, for
  // the store wrote it. Entries of the days read are written back in the
  // form that says what they hold, so that another profile on the data
  // folder does not take them for times of the day again.
  const int32_t last_day = DayNumber(platform::locale::AddDays(today, 1));
  const auto as_moments = [&](const ImportMarks& marks) {
    std::optional<ImportMarks> moments = in_moments ? std::optional<ImportMarks>(marks) : MomentsOfOldMarks(steps, marks);
    if (moments) {
      for (Date day : pending) {
        const int32_t number = DayNumber(day);
        if (const ImportMarks::Entry* entry = moments->FindEntry(number)) {
          moments->Set(number, entry->mark, entry->clock);
        }
      }
    }
    return moments;
  };
  // The store holds each group together with the marks it reached: its
  // record says how far the import got, whatever became of the file since
  // (a run killed before replacing it, a replacement that failed, an older
  // copy put back).
  std::optional<ImportMarks> record;
  if (std::optional<ImportMarks> parsed = recorded ? ImportMarks::Parse(*recorded, last_day) : std::nullopt) {
    record = as_moments(*parsed);
    if (!record) return std::nullopt;
  }
  if (text.empty()) {
    // A cleaner may have emptied the data folder: the work log still holds
    // what was imported of the pending days.
    steps.Trace("bookkeeping missing or empty: marks rebuilt from the work log");
    return RebuildMarks(steps, pending, record);
  }
  if (std::optional<ImportMarks> parsed = ImportMarks::Parse(text, last_day)) {
    std::optional<ImportMarks> marks = as_moments(*parsed);
    if (!marks) return std::nullopt;
    // A pending day's mark is never behind the store's: lines the store
    // holds are not imported again.
    bool raised = false;
    for (Date day : pending) {
      const int32_t number = DayNumber(day);
      const ImportMarks::Entry* stored = record ? record->FindEntry(number) : nullptr;
      if (stored && stored->mark > marks->Find(number).value_or(-1)) {
        marks->Set(number, stored->mark, stored->clock);
        raised = true;
      }
    }
    if (raised) steps.Trace("the store's record is ahead of the bookkeeping: " + marks->Text());
    return marks;
  }

  std::string aside = mHistoryPath + ".malformed-" + FormatDate(platform::locale::Now(), "yyyymmddhhnnss");
  steps.Trace("malformed bookkeeping, kept as " + aside + ": " + text);
  if (!MoveFileExA(mHistoryPath.c_str(), aside.c_str(), 0)) {
    steps.Trace("could not keep the malformed bookkeeping aside: import skipped");
    return std::nullopt;
  }
  return RebuildMarks(steps, pending, record);
}

std::optional<ImportMarks> TallyvaneDataHandler::RebuildMarks(GuardedSteps& steps, const std::vector<Date>& pending,
                                                            const std::optional<ImportMarks>& record) {
  // Each pending day's mark becomes the latest end among that day's
  // imported activity items, so that the lines up to it count as imported
  // (the store holds their group whole); a day without such items is read
  // from its start. Ends alone fall short where the clock was set back:
  // the lines after it end earlier than the ones before. So the store's
  // record takes the mark on to the last line it passes whose item the
  // work log still holds; lines of items deleted since, or of a day's file
  // begun anew, are read again as without it. A work log or file that
  // could not be read gives no marks at all: a mark too early would import
  // its day twice.
  ImportMarks marks;
  for (Date day : pending) {
    std::set<int64_t> ends;  // minutes
    bool read = true;
    read &= steps.Run("rebuild marks", [&] {
      auto items = log_folder_->Items()->Restrict(DayFilter(day));
      for (int i = 1; i <= items->Count(); ++i) {
        auto item = platform::outlook::AsAppointmentItem(items->Item(i));
        if (item == nullptr) continue;
        read &= steps.Run([&] {
          // Only what the import made tells how far it got: an item the user
          // made in the log has no application, and its end would pass over
          // lines that were never imported.
          auto type = item->UserProperties()->Item("Type");
          if (type != nullptr && !platform::outlook::VariantText(type->Value()).empty()) {
            ends.insert(platform::locale::ToMinutes(item->End()));
          }
        });
      }
    });
    if (!read) {
      steps.Trace("the work log could not be read to rebuild the marks: import skipped");
      return std::nullopt;
    }
    const int32_t number = DayNumber(day);
    int32_t mark = -1;
    if (!ends.empty()) {
      const int64_t midnight = platform::locale::ToMinutes(day);
      const DayClock clock(platform::locale::ClockChangeOn(day));
      mark = ClampMark(clock.MomentOf(static_cast<int32_t>((*ends.rbegin() - midnight) * 60)));
    }
    const std::optional<int32_t> stored = record ? record->Find(number) : std::nullopt;
    if (stored && *stored > mark) {
      const std::optional<int32_t> held = LastMomentHeld(steps, day, *stored, ends);
      if (!held) {
        steps.Trace("the granule file could not be read to rebuild its mark: import skipped");
        return std::nullopt;
      }
      mark = std::max(mark, *held);
    }
    if (mark >= 0) marks.Set(number, mark);
  }
  steps.Trace("marks rebuilt from the work log: " + marks.Text());
  return marks;
}

std::optional<int32_t> TallyvaneDataHandler::LastMomentHeld(GuardedSteps& steps, Date day, int32_t mark,
                                                            const std::set<int64_t>& ends) {
  const std::optional<std::vector<std::string>> lines = DayLines(steps, GranuleFile(day), "read a day to rebuild its mark");
  if (!lines) return std::nullopt;
  DayClock clock(platform::locale::ClockChangeOn(day));
  int32_t held = -1;
  for (const LineTimes& line : WholeLineTimes(*lines)) {
    const int32_t moment = clock.Moment(line.start, line.end);
    if (moment > mark) break;
    if (ends.count(platform::locale::ToMinutes(platform::locale::AddSeconds(day, line.end))) != 0) held = moment;
  }
  return held;
}

void TallyvaneDataHandler::RecordMarks(platform::outlook::SavedTogether& together, const ImportMarks& marks) {
  const std::string& name = Required(main_->Strings()).mHistoryFile;
  together.Record(MarksRecord(name), marks.Text());
  together.Record(MomentsRecordName(name), marks.Text());
}

bool TallyvaneDataHandler::WriteMarks(GuardedSteps& steps) {
  const auto record_marks = [&] {
    platform::outlook::SavedTogether together(*log_folder_);
    RecordMarks(together, marks_);
    together.Commit();
  };
  // The marks go to the store's record first: a kill before the file is
  // replaced leaves the record ahead of the file, a kill after it a file
  // that went as far.
  if (!steps.Run("record the marks", record_marks)) {
    steps.Trace("marks not recorded in the store: the bookkeeping is left as it is");
    return false;
  }
  // The store's commits are not synced each: after a power loss it may
  // hold fewer groups than the bookkeeping says, which would pass over the
  // lines of the groups lost. So the file follows only what is synced.
  if (!steps.Run("sync the store", [&] { platform::outlook::SyncCommitted(*log_folder_); })) {
    steps.Trace("the store could not be synced: the bookkeeping is left as it is");
    return false;
  }
  // A temporary file in the data folder, then one replacing rename: the
  // bookkeeping is never found half written.
  platform::fso::FileSystemObject fso;
  std::string temporary = fso.BuildPath(mDataFolder, fso.GetTempName());
  bool created = false;
  bool written = steps.Run("write history", [&] {
    auto stream = fso.CreateTextFile(temporary, false);
    created = true;
    stream->Write(marks_.Text());
    stream->Close();
  });
  // The write's own failure (a full disk, say) is its reason; a refused
  // replace names the file in its reason itself.
  std::string why = written ? "" : steps.failure().description;
  std::string record = "the import's record " + mHistoryPath;
  if (written && !platform::win::ReplaceFile(temporary, mHistoryPath, &why)) {
    steps.Trace("SyncData error could not replace " + mHistoryPath + ": " + why);
    written = false;
    record = "the import's record";
  }
  if (!written) {
    // Said where the user looks, once, since the log is not read; the
    // store's record keeps the marks meanwhile, and no part-written
    // temporary is left beside the file.
    platform::win::TellOnce("Tallyvane: " + record + " cannot be replaced: " + why);
    if (created) steps.Run("remove the temporary file", [&] { fso.DeleteFile(temporary, true); });
    return false;
  }
  return true;
}
