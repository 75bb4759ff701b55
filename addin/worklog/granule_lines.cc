// Reading one granule file from the day's mark: each new line becomes a
// new activity item, extends the last one, or is listed in its body.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/whole_number.h"
#include "addin/core/work_log_filters.h"
#include "addin/worklog/imported_description.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/fso/file_system_object.h"
#include "platform/fso/text_stream.h"
#include "platform/locale/clock_change.h"
#include "platform/locale/code_page.h"
#include "platform/locale/date_format.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/saved_together.h"
#include "platform/win/tell_once.h"

using platform::locale::Date;
using platform::locale::DateForm;
using platform::locale::FormatDate;

namespace {

constexpr int32_t kSecondsPerDay = 86400;
// The most of a line the debug log shows: a line may hold a mail to a
// thousand recipients, or a subject of a megabyte.
constexpr size_t kLoggedLine = 4096;
constexpr int32_t kInactiveBrowserMinutes = 12;
const std::string kLineBreak = "\r\n";

// The second of the day a slot time names, when it is a whole number
// within the day.
std::optional<int32_t> SecondOfDay(const std::string& text) {
  try {
    int32_t second = WholeNumber(text);
    if (second >= 0 && second <= kSecondsPerDay) return second;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<LineTimes> TimesOf(const std::optional<SlotFields>& slot) {
  if (!slot) return std::nullopt;
  std::optional<int32_t> start = SecondOfDay(slot->Text("StartTime"));
  std::optional<int32_t> end = SecondOfDay(slot->Text("EndTime"));
  if (!start || !end || *end < *start) return std::nullopt;
  return LineTimes{*start, *end};
}

namespace {

int32_t SecondsBetween(Date from, Date to) { return static_cast<int32_t>(std::llround((to - from) * kSecondsPerDay)); }

std::string Logged(const std::string& line) {
  if (line.size() <= kLoggedLine) return line;
  return line.substr(0, kLoggedLine) + "... (" + std::to_string(line.size() - kLoggedLine) + " more bytes)";
}

// A NUL byte as U+FFFD.
std::string WithoutNul(std::string text) {
  for (size_t at; (at = text.find('\0')) != std::string::npos;) text.replace(at, 1, "\xEF\xBF\xBD");
  return text;
}

// The body the import keeps of an item: what the import wrote, without
// the head line the detail merge puts in front.
std::optional<std::string> KeptBody(std::optional<std::string> body, const std::string& head) {
  if (body && body->rfind(head + kLineBreak, 0) == 0) body->erase(0, head.size() + kLineBreak.size());
  return body;
}

}  // namespace

std::vector<std::string> TallyvaneDataHandler::ReadLines(platform::fso::TextStream& stream, bool* cut) {
  GuardedSteps reads(log_, mTraceInfo, "File error ", " ", mStepLabel);
  // The next line into `into`; false at the file's end, which ends every
  // file and is no failure, or when the read failed (logged).
  const auto read_line = [&](std::string_view label, std::string& into) {
    bool more = false;
    return reads.Run(label, [&] {
      more = !stream.AtEndOfStream();
      if (more) into = stream.ReadLine();
    }) && more;
  };
  std::string header;
  std::vector<std::string> lines;
  if (read_line("ReadLine", header)) {
    for (std::string line; read_line(lines.empty() ? "ReadLine" : "ReadLine 2", line);) {
      lines.push_back(SlotFields::Bounded(std::move(line)));
    }
  }
  if (cut != nullptr) *cut = !lines.empty() && !stream.LineEnded();
  reads.Run("Close", [&] { stream.Close(); });
  return lines;
}

std::optional<std::vector<std::string>> TallyvaneDataHandler::DayLines(GuardedSteps& steps, const std::string& file,
                                                                       const std::string& label) {
  std::shared_ptr<platform::fso::TextStream> stream;
  if (!steps.Run(label, [&] {
        stream = platform::fso::FileSystemObject().OpenOwnTextFile(file);
      })) {
    return std::nullopt;
  }
  return ReadLines(*stream);
}

bool TallyvaneDataHandler::ParseFile(const std::vector<std::string>& lines,
                                     const std::vector<std::optional<SlotFields>>& slots, Date day, int32_t mark,
                                     ProgressBarForm& progress, bool showProgress, bool lastIsWhole) {
  GuardedSteps steps(log_, mTraceInfo, "ParseFile error ", " ", mStepLabel);
  // The granule at the end of a file being written may not be whole yet,
  // nor that of a file whose last line is no whole slot (a write cut
  // short): its lines wait, unread, for a later run, and the mark stays
  // before them.
  read_.end_whole = lastIsWhole && (slots.empty() || slots.back().has_value());
  read_.held = read_.end_whole ? std::numeric_limits<int32_t>::max() : LastMoment(slots, day);
  mLineCount = 1;
  mShownLines = 0;
  if (showProgress) {
    steps.Run([&] {
      progress.Initialise(Required(main_->Strings()).mLogName, "Loading activities...",
                          "loading " + FormatDate(day, DateForm::kLongDate), "Cancel", 50, true);
    });
  }
  // Each read starts its granules afresh: a continuation of the group at
  // the mark finds its item in the work log, as after a restart.
  groups_.Clear();
  clock_ = DayClock(platform::locale::ClockChangeOn(day));
  bool result = false;
  int32_t line_number = 1;  // of the line in hand, the header being the first
  for (size_t i = 0; i < lines.size(); ++i) {
    ++line_number;
    result = ParseLine(lines[i], slots[i], day, mark, progress, showProgress);
    if (result) break;
  }
  // The group in hand at the file's end is whole: a later one follows it,
  // or nothing can write its file but later granules.
  if (!result && together_ != nullptr) result = !CommitGroup();
  DropGroup();
  if (read_.held_lines > 0) {
    // The granularizer may be writing its next line, or the tracker wrote it
    // at its exit before the granule's time was over and writes it again
    // whole at its next start.
    steps.Trace("the granule ending at " + std::to_string(read_.held) + " may not be whole yet: its " +
                std::to_string(read_.held_lines) + " lines are left for a later import");
  }
  // A failure that comes back every run stops the import here every time:
  // the log says where and why.
  if (!read_.stopped_by.empty()) {
    steps.Trace("import stopped at line " + std::to_string(line_number) + " of " + GranuleFile(day) + ": " +
                read_.stopped_by + "; the next import reads on from the day's mark");
  }
  return result || read_.stopping;
}

std::optional<SlotFields> TallyvaneDataHandler::SlotOf(const std::string& line) {
  return SlotFields::Read(WithoutNul(platform::locale::ThroughCodePage(line)),
                          Required(main_->Strings()).mUnknownString);
}

std::vector<std::optional<SlotFields>> TallyvaneDataHandler::SlotsOf(const std::vector<std::string>& lines) {
  std::vector<std::optional<SlotFields>> slots;
  slots.reserve(lines.size());
  for (const std::string& line : lines) slots.push_back(SlotOf(line));
  return slots;
}

std::vector<LineTimes> TallyvaneDataHandler::WholeLineTimes(const std::vector<std::string>& lines) {
  return WholeLineTimes(SlotsOf(lines));
}

std::vector<LineTimes> TallyvaneDataHandler::WholeLineTimes(const std::vector<std::optional<SlotFields>>& slots) {
  std::vector<LineTimes> times;
  for (const std::optional<SlotFields>& slot : slots) {
    if (const std::optional<LineTimes> line_times = TimesOf(slot)) times.push_back(*line_times);
  }
  return times;
}

int32_t TallyvaneDataHandler::LastMoment(const std::vector<std::optional<SlotFields>>& slots, Date day) {
  DayClock clock(platform::locale::ClockChangeOn(day));
  int32_t last = -1;
  for (const std::optional<SlotFields>& slot : slots) {
    if (const std::optional<LineTimes> line = TimesOf(slot)) last = std::max(last, clock.Moment(line->start, line->end));
  }
  return last;
}

int32_t TallyvaneDataHandler::FirstPassEnd(const std::vector<std::string>& lines, Date day) {
  DayClock clock(platform::locale::ClockChangeOn(day));
  int32_t last = -1;
  for (const LineTimes& line : WholeLineTimes(lines)) {
    if (clock.Moment(line.start, line.end) == line.end) last = std::max(last, line.end);
  }
  return last;
}

bool TallyvaneDataHandler::ParseLine(const std::string& line, const std::optional<SlotFields>& slot, Date day,
                                     int32_t mark, ProgressBarForm& progress, bool showProgress) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  // Bytes that are not UTF-8 read as the code page reads them, and a NUL,
  // which would cut a stored text short, reads as U+FFFD; the line is kept.
  if (!slot) {
    steps.Trace("no slot: line passed over: " + Logged(line));
    return false;
  }
  std::optional<LineTimes> times = TimesOf(slot);
  if (!times) {
    steps.Trace("no valid StartTime and EndTime: line passed over: " + Logged(line));
    return false;
  }
  const int32_t e = clock_.Moment(times->start, times->end);
  // A line of no length books no time. The tracker writes one where the
  // clock went back into the period of the granule written last: the
  // clock has taken it, so the lines after it, with the same times as
  // that granule's, come later than those. The granule after it is one of
  // its own, though it ends where the one before it ended: its
  // continuations carry on its items, not those of the one before.
  if (times->end == times->start) {
    steps.Trace("line of no length passed over: " + Logged(line));
    groups_.Clear();
    return false;
  }
  // The mark passes only whole groups of lines sharing an end, each
  // stored with its mark: a line ending at or before it is imported.
  if (e <= mark) {
    steps.SetLabel(".text");
    return false;
  }
  if (e >= read_.held) {
    ++read_.held_lines;
    return false;
  }
  // A later end: every line of the group in hand is handled.
  if (together_ != nullptr && e > read_.group) {
    if (!CommitGroup()) return true;
    ShowProgress(progress, showProgress);
  }
  if (read_.stopping && e > read_.group) return true;
  if (together_ == nullptr && !OpenGroup()) return StopRun("its group's saves could not be begun");

  steps.Trace("load line: " + Logged(line));
  ActivityFields fields;
  ExtractData(*slot, day, fields);
  groups_.Enter(fields.endTime);
  steps.SetLabel(".text");
  ++mLineCount;
  bool stop = false;
  if (slot->Has("Continuation")) {
    stop = Continuation(fields, e, mark);
  } else if (slot->Has("Detail")) {
    stop = Detail(*slot, line, fields);
  } else {
    stop = NewActivity(fields, e, mark);
  }
  if (stop) return true;
  // The item the line made or extended (a line handled without a change
  // leaves none ending at its end, which a later use checks).
  if (!slot->Has("Detail")) groups_.AddPrimary(*slot, fields, mLastItem);

  steps.SetLabel("finish up");
  mItemWritten = true;
  if (e >= read_.group) {
    read_.group = e;
    read_.group_clock = clock_.LastClock();
  }
  steps.Trace(" new Last count: " + std::to_string(e));
  // The add-in stopping meanwhile ends the read once the lines sharing
  // this line's end are handled too, so that the mark can pass them.
  if (terminated_) read_.stopping = true;
  return false;
}

bool TallyvaneDataHandler::OpenGroup() {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  return steps.Run("save together", [&] {
    together_ = std::make_unique<platform::outlook::SavedTogether>(Required(log_folder_.get()));
  });
}

bool TallyvaneDataHandler::CommitGroup() {
  GuardedSteps steps(log_, mTraceInfo, "SyncData error ", " ", mStepLabel);
  ImportMarks marks = marks_;
  marks.Set(read_.day, read_.group, read_.group_clock);
  bool kept = together_ != nullptr && steps.Run("commit", [&] {
    RecordMarks(*together_, marks);
    together_->Commit();
  });
  together_.reset();
  if (!kept) {
    std::string why = "the group ending at " + std::to_string(read_.group) + " could not be kept";
    if (steps.failed()) why += ": " + steps.failure().description;
    // Said where the user looks too: a full disk, the likeliest cause,
    // takes the log's own lines with it.
    platform::win::TellOnce("Tallyvane: the import stopped: " + why);
    StopRun(why);
    ForgetLastItem();
    return false;
  }
  marks_ = std::move(marks);
  return true;
}

bool TallyvaneDataHandler::StopRun(std::string why) {
  read_.stopped_by = std::move(why);
  return true;
}

void TallyvaneDataHandler::DropGroup() {
  if (together_ == nullptr) return;
  together_.reset();
  ForgetLastItem();
}

void TallyvaneDataHandler::ShowProgress(ProgressBarForm& progress, bool showProgress) {
  // Between groups, where no saves are open: the window lets events run.
  if (!showProgress || mLineCount / 4 == mShownLines / 4) return;
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  if (mShownLines == 0) {
    steps.Run([&] { progress.Show(); });
    steps.Trace("show progress");
  }
  mShownLines = mLineCount;
  bool cancelled = false;
  steps.Run([&] {
    progress.Update(mLineCount / 4);
    steps.Trace("update progress");
    cancelled = progress.IsCancelled();
  });
  // A cancel, or the add-in stopping meanwhile, ends the read before the
  // next group.
  if (cancelled || terminated_) read_.stopping = true;
  if (cancelled) read_.cancelled = true;
}

std::optional<std::vector<TallyvaneDataHandler::LoggedItem>> TallyvaneDataHandler::ItemsEndingAt(Date end) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  std::vector<LoggedItem> found;
  const bool read = steps.Run([&] {
    auto items = Required(main_->GetWorkLog().get()).Items()->Restrict(LookupFilter("End", end));
    for (int i = 1; i <= items->Count(); ++i) {
      auto item = platform::outlook::AsAppointmentItem(items->Item(i));
      if (item == nullptr) continue;
      auto properties = item->UserProperties();
      auto text = [&](const char* name) {
        auto property = properties->Item(name);
        return property ? platform::outlook::VariantText(property->Value()) : "";
      };
      found.push_back({item, item->EntryID(), platform::locale::ToMinutes(item->Start()), text("Type"),
                       text("Description"), text(kImportedDescription)});
    }
  });
  if (!read) return std::nullopt;
  return found;
}

bool TallyvaneDataHandler::RememberLastItem(WorkLog::AppointmentPtr item) {
  ForgetLastItem();
  if (item == nullptr) return true;
  // A detail merged on a body taken for none would leave the details
  // before it out of the item for good.
  ItemBody body = main_->GetBody(item);
  if (!body.known) return false;
  mLastItem = std::move(item);
  mLastBody = KeptBody(std::move(body.text), Required(main_->Strings()).mDetailStart);
  return true;
}

void TallyvaneDataHandler::ForgetLastItem() {
  mLastItem = nullptr;
  mLastBody = std::nullopt;
}

std::optional<bool> TallyvaneDataHandler::EndsInLog(const WorkLog::AppointmentPtr& item, Date end) {
  // An item is used only while it still ends where the line expects and
  // still lies in the work log.
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  if (item == nullptr) return false;
  bool usable = false;
  bool work_log_read = true;
  const bool read = steps.Run([&] {
    if (platform::locale::ToMinutes(item->End()) != platform::locale::ToMinutes(end)) return;
    const std::string parent = item->Parent()->EntryID();
    // The work log's own id is never empty: empty is an id not read, which
    // is read again at the next use.
    if (work_log_id_.empty()) work_log_id_ = main_->GetCalendarID();
    work_log_read = !work_log_id_.empty();
    usable = SameEntryID(parent, work_log_id_);
  });
  if (!read || !work_log_read) return std::nullopt;
  return usable;
}

std::optional<WorkLog::AppointmentPtr> TallyvaneDataHandler::LastItemEndingAt(Date end) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  if (mLastItem != nullptr) {
    const std::optional<bool> usable = EndsInLog(mLastItem, end);
    if (!usable) return std::nullopt;
    if (!*usable) {
      steps.Trace("unmatched last item against: " + FormatDate(end, DateForm::kGeneralDate));
      ForgetLastItem();
    }
  }
  if (mLastItem == nullptr) {
    std::optional<WorkLog::AppointmentPtr> found;
    steps.Run([&] { found = main_->ReturnMatchingItem("End", end); });
    if (!found || !RememberLastItem(*found)) return std::nullopt;
  }
  return mLastItem;
}

std::optional<WorkLog::AppointmentPtr> TallyvaneDataHandler::UseItemEndingAt(const WorkLog::AppointmentPtr& item,
                                                                            Date end) {
  const std::optional<bool> usable = EndsInLog(item, end);
  if (!usable) return std::nullopt;
  if (!*usable) {
    ForgetLastItem();
  } else if (item != mLastItem && !RememberLastItem(item)) {
    return std::nullopt;
  }
  return mLastItem;
}

std::optional<WorkLog::AppointmentPtr> TallyvaneDataHandler::ItemContinuedBy(const ActivityFields& fields,
                                                                            Date previous_end, Date chain_start) {
  // With one activity a granule, the item that granule's line made or
  // extended is the one it continues; for want of one, the item ending
  // where the line expects. Not the first item ending then: after the
  // clock was set back, another activity's item may end at the same time.
  if (const GranuleGroups::Group* previous = groups_.PreviousEndingAt(previous_end)) {
    if (previous->primaries.size() <= 1) {
      const bool made = !previous->primaries.empty() && previous->primaries.front().item != nullptr;
      return made ? UseItemEndingAt(previous->primaries.front().item, previous_end) : LastItemEndingAt(previous_end);
    }
    const GranuleGroups::Primary* primary = groups_.PrimaryContinuedBy(*previous, fields);
    return UseItemEndingAt(primary != nullptr ? primary->item : nullptr, previous_end);
  }
  // The previous granule was not read in this run: its items are told
  // apart by their activity, or by a detail's rewrite.
  std::optional<std::vector<LoggedItem>> items = ItemsEndingAt(previous_end);
  if (!items) return std::nullopt;
  // A lone item is the line's own, unless it holds another application
  // (the line's own item was deleted meanwhile): that one is not taken
  // over. It is the item just read, not one looked for again, whose failed
  // read would pass for none and split the activity.
  if (items->size() <= 1) {
    const bool own = items->size() == 1 && items->front().application == fields.application;
    return UseItemEndingAt(own ? items->front().item : nullptr, previous_end);
  }
  const std::string& including = Required(main_->Strings()).mDescriptionVariousIncluding;
  const int64_t chain_minute = platform::locale::ToMinutes(chain_start);
  WorkLog::AppointmentPtr alike;
  WorkLog::AppointmentPtr rewritten;
  for (const LoggedItem& logged : *items) {
    if (logged.application != fields.application) continue;
    // The user may have changed the description: the import's own text
    // still tells the item.
    if (logged.description == fields.description || logged.imported == fields.description) {
      // After the clock was set back, the activity's item from before the
      // set-back may end here too: the line's own began with its chain.
      if (logged.start == chain_minute) return UseItemEndingAt(logged.item, previous_end);
      if (alike == nullptr) alike = logged.item;
      continue;
    }
    if (rewritten == nullptr && logged.description.rfind(including, 0) == 0) rewritten = logged.item;
  }
  return UseItemEndingAt(alike != nullptr ? alike : rewritten, previous_end);
}

std::optional<WorkLog::AppointmentPtr> TallyvaneDataHandler::ItemOfDetail(const SlotFields& slot,
                                                                         const std::string& line, Date end) {
  if (groups_.current().primaries.size() <= 1) return LastItemEndingAt(end);
  const GranuleGroups::Primary* primary = groups_.PrimaryOfDetail(slot, line);
  return UseItemEndingAt(primary->item, end);
}

bool TallyvaneDataHandler::Continuation(ActivityFields& fields, int32_t end, int32_t mark) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  TallyvaneStrings& strings = Required(main_->Strings());
  int32_t granule = main_->mGranuleSize;
  Date previous_end = platform::locale::AddMinutes(fields.endTime, -granule);
  const Date chain_start = fields.startTime;
  fields.startTime = previous_end;
  if (end - mark < granule * 60) {
    steps.Trace("overlapping continuation");
    return NewActivity(fields, end, mark);
  }
  const std::optional<WorkLog::AppointmentPtr> continued = ItemContinuedBy(fields, previous_end, chain_start);
  if (!continued) return StopRun("the item it continues could not be read");
  const WorkLog::AppointmentPtr& item = *continued;
  steps.SetLabel("updateitem");
  bool idle_browser = fields.application == strings.mApplicationIE && !fields.active;
  if (item == nullptr) {
    if (idle_browser) return false;
    return NewActivity(fields, end, mark);
  }
  steps.Run([&] { steps.Trace("continuation of " + item->Subject()); });
  if (!steps.Test("check continue", [&] { return main_->IsContinuable(item); })) {
    return NewActivity(fields, end, mark);
  }
  int32_t duration = 0;
  Date item_start = 0;
  // The activity is extended from its own start and length: one that
  // cannot be read stops the run before this line, which the next run
  // reads again, rather than cut the activity short or split it.
  if (!steps.Run("get duration", [&] {
        item_start = item->Start();
        duration = static_cast<int32_t>(item->Duration() + platform::locale::DiffMinutes(previous_end, fields.endTime));
      })) {
    return StopRun("the start or length of the item it continues could not be read");
  }
  steps.SetLabel("call update");
  if (idle_browser && duration > kInactiveBrowserMinutes) {
    steps.Trace("Inactive IE - stop reporting");
    return false;
  }
  int32_t result = main_->UpdateCalendarItem(item, fields.project, fields.description, fields.application,
                                             fields.contacts, duration, item_start, fields.endTime, "", false, true);
  if (result == kItemWritten) return false;
  steps.Trace("update failed with error: " + std::to_string(result));
  // A failed save stops the run, and its group is undone: split into a
  // new item, the activity would be booked twice once the group is read
  // again.
  if (result == kItemSaveFailed) return StopRun("the item it continues could not be saved");
  return NewActivity(fields, end, mark);
}

bool TallyvaneDataHandler::Detail(const SlotFields& slot, const std::string& line, ActivityFields& fields) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  steps.Trace("detail");
  const std::optional<WorkLog::AppointmentPtr> detailed = ItemOfDetail(slot, line, fields.endTime);
  if (!detailed) return StopRun("the item it details could not be read");
  const WorkLog::AppointmentPtr& item = *detailed;
  if (item == nullptr) return false;
  steps.Run([&] { steps.Trace("detail of " + item->Subject()); });
  if (mLastBody && mLastBody->find(kLineBreak + fields.description + kLineBreak) == std::string::npos) {
    // Each detail on a line of its own, also after a body that does not
    // end in a line break (a page address).
    if (mLastBody->size() < 2 || mLastBody->compare(mLastBody->size() - 2, 2, kLineBreak) != 0) {
      *mLastBody += kLineBreak;
    }
    *mLastBody += fields.description + kLineBreak;
  }
  if (main_->ExtraCalendarItemInfo(item, fields.description, fields.application, fields.project, fields.contacts,
                                   fields.startTime, fields.endTime, mLastBody)) {
    return false;
  }
  // A merge that could not be saved stops the run, and its group is undone:
  // the next run reads the group again, where a mark moved past it would
  // lose the detail for good.
  return StopRun("the detail could not be merged into its item");
}

bool TallyvaneDataHandler::NewActivity(ActivityFields& fields, int32_t end, int32_t mark) {
  GuardedSteps steps(log_, mTraceInfo, "ParseLine error ", " ", mStepLabel);
  if (end - SecondsBetween(fields.startTime, fields.endTime) < mark) {
    steps.Trace("overlapping slot");
    fields.startTime = platform::locale::AddSeconds(fields.endTime, -(end - mark));
  }
  steps.SetLabel("CreateCalendarItem");
  steps.Trace("create item");
  ForgetLastItem();
  WorkLog::AppointmentPtr item =
      main_->CreateCalendarItem(fields.project, fields.description, fields.application, fields.contacts,
                             fields.duration, fields.startTime, fields.endTime, fields.body, false);
  if (item == nullptr) {
    steps.Trace("Item save attempt failed");
    return StopRun("its item could not be saved");
  }
  steps.Run([&] { steps.Trace("new last item at: " + FormatDate(item->Start(), DateForm::kGeneralDate)); });
  mLastItem = item;
  mLastBody = fields.body;
  return false;
}
