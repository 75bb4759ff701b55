// TallyvaneReport: the user's calendar meetings of one report day. Single
// meetings come from a time filter and are cut to the day's window;
// recurring series are matched day by day from their pattern and count
// with their own time and duration.
#include <algorithm>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/reports/recurrence_match.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/text_stream.h"
#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/application.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/recurrence_pattern.h"

namespace {

namespace loc = platform::locale;

// A day's detail lines are sorted only while they all fit.
constexpr size_t kDayLinesKept = 100;
constexpr int kCalendarFolder = 9;

// Copies each recurrence property of the pattern into a RecurrenceFacts, so that RecursOn can
// decide a match from plain values rather than from the Outlook object.
RecurrenceFacts FactsOf(platform::outlook::RecurrencePattern& pattern) {
  RecurrenceFacts facts;
  facts.type = pattern.RecurrenceType();
  facts.interval = pattern.Interval();
  facts.day_of_week_mask = pattern.DayOfWeekMask();
  facts.day_of_month = pattern.DayOfMonth();
  facts.month_of_year = pattern.MonthOfYear();
  facts.instance = pattern.Instance();
  facts.pattern_start = pattern.PatternStartDate();
  facts.pattern_end = pattern.PatternEndDate();
  return facts;
}

}  // namespace

// Adds one meeting's minutes to the meeting total and to its project's tally through
// UpdateTimeArrays, and, when the gathering asks for them, also produces a detail line and a CSV
// line. A day keeps at most kDayLinesKept detail lines. A line past that cap is dropped,
// `overflow` is set, and a failing step is run so the trace records it.
void TallyvaneReport::CountMeeting(platform::outlook::AppointmentItem& item, const Gathering& how,
                                   const std::string& dayText, const std::string& longDay, int32_t minutes,
                                   Date start, Date end, DayLines& dayLines, Accumulators& acc) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "GetRecurringItemsForDay ", ":", mStepLabel);
  if (how.detailed) {
    const std::string line = ToDetailString(item, how.detailType, how.html, dayText, true, minutes, start, end) + "\r\n";
    if (dayLines.lines.size() < kDayLinesKept) {
      dayLines.lines.push_back(line);
    } else {
      dayLines.overflow = true;
      steps.Run([] { throw step_error::InvalidArgument("Subscript out of range"); });
    }
  }
  acc.totalMeetingMins += minutes;
  std::string project;
  // If the read throws, `project` stays empty, and UpdateTimeArrays then counts the minutes under
  // the "No Project" text.
  acc.Read(steps, [&] { project = Attribute("Project", item); });
  steps.Trace("got project: " + project);
  UpdateTimeArrays(project, minutes, acc);
  if (how.csv) acc.Read(steps, [&] { how.csv->WriteLine(ToCSVLine(item, longDay, true, minutes, start, end)); });
}

void TallyvaneReport::GetCalendarInfoForDay(Date day, const Gathering& how, Accumulators& acc) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "GetRecurringItemsForDay ", ":", mStepLabel);
  steps.Trace("GetCalendarInfoForDay: " + loc::FormatDate(day, loc::DateForm::kGeneralDate));
  // These defaults stand if the Run below fails. In that case the range starts at `day`, the work
  // window is empty, and an all-day event counts 540 minutes. With workStartMins 540 and
  // workEndMins 1080, the Run gives a 09:00–18:00 window and a work_length of 540.
  Date range_start = day, range_end = loc::AddMinutes(day, how.endMins);
  Date work_start = day, work_end = day;
  int32_t work_length = 540;
  std::string day_text, long_day;
  steps.Run([&] {
    range_start = loc::AddMinutes(day, how.startMins);
    work_start = loc::AddMinutes(day, how.workStartMins);
    work_end = loc::AddMinutes(day, how.workEndMins);
    work_length = how.workEndMins - how.workStartMins;
    day_text = loc::FormatDate(day, "dd/mmm/yy");
    long_day = loc::FormatDate(day, loc::DateForm::kLongDate);
  });
  DayLines day_lines;
  // The calendar folder is looked up once and stored in `how.calendar`, so every later day of the
  // same gathering reuses it.
  if (!how.calendar) {
    acc.Read(steps, [&] {
      how.calendar = Required(Outlook().get()).GetNamespace("MAPI")->GetDefaultFolder(kCalendarFolder);
    });
  }
  const std::shared_ptr<platform::outlook::MAPIFolder> calendar = how.calendar;

  // An all-day event counts as the work day.
  const auto count = [&](platform::outlook::AppointmentItem& item, bool all_day, int32_t minutes, Date start,
                         Date end) {
    // An all-day event does not count its own span. It counts the work window instead: work_length
    // minutes from work_start to work_end.
    if (all_day) CountMeeting(item, how, day_text, long_day, work_length, work_start, work_end, day_lines, acc);
    else CountMeeting(item, how, day_text, long_day, minutes, start, end, day_lines, acc);
  };

  // Single meetings.
  std::shared_ptr<platform::outlook::Items> singles = ItemsOfWindow(calendar, day, how, steps);
  // Without the day's single items, the accumulators are marked incomplete rather than treated as
  // a day with no meetings.
  if (!singles) acc.complete = false;
  int32_t single_count = 0;
  if (singles) acc.Read(steps, [&] { single_count = singles->Count(); });
  steps.Trace("got item num: " + std::to_string(single_count));
  // Outlook collections count from 1, so the loop walks from Count down to 1.
  for (int32_t index = single_count; index >= 1; --index) {
    acc.Read(steps, [&] {
      auto item = platform::outlook::AsAppointmentItem(singles->Item(index));
      if (!item) return;
      const bool all_day = item->AllDayEvent();
      if (all_day && !how.includeAllDayMeetings) {
        steps.Trace("ignore all day event");
        return;
      }
      // Recurring items are left to the series pass below. Counting them here as well would count
      // each occurrence twice.
      if (item->IsRecurring()) return;
      steps.Trace("subject: " + item->Subject() + "Start: " + loc::FormatDate(item->Start(), loc::DateForm::kGeneralDate) +
                  "end: " + loc::FormatDate(item->End(), loc::DateForm::kGeneralDate));
      // A meeting is cut to the day's range. For example, a meeting from 07:00 to 10:00 with the
      // range starting at 08:00 counts 120 minutes from 08:00.
      const Date start = std::max(item->Start(), range_start);
      const Date end = std::min(item->End(), range_end);
      count(*item, all_day, static_cast<int32_t>(loc::DiffMinutes(start, end)), start, end);
    });
  }

  // Recurring series.
  const loc::DateParts parts = loc::Split(day);
  steps.Trace("whichday: " + std::to_string(loc::Weekday(day)) + "whicdayofmonth: " + std::to_string(parts.day) +
              "whichmonth: " + std::to_string(parts.month) + "whichyear: " + std::to_string(parts.year));
  std::shared_ptr<platform::outlook::Items> series;
  int32_t series_count = 0;
  acc.Read(steps, [&] {
    // The restriction returns every recurring series whatever its dates. RecursOn then decides,
    // series by series, whether one occurs on `day`.
    series = Required(calendar.get()).Items()->Restrict("[IsRecurring] = TRUE");
    series->Sort("[Start]");
    series_count = series->Count();
  });
  for (int32_t index = series_count; index >= 1; --index) {
    acc.Read(steps, [&] {
      auto item = platform::outlook::AsAppointmentItem(series->Item(index));
      if (!item) return;
      const bool all_day = item->AllDayEvent();
      if (all_day && !how.includeAllDayMeetings) {
        steps.Trace("ignore recurring all day event");
        return;
      }
      std::string why;
      const bool matched = RecursOn(FactsOf(*item->GetRecurrencePattern()), day, &why);
      // Drops the last character of the explanation before it goes into the trace.
      if (!why.empty()) why.pop_back();
      steps.Trace("Subject: " + item->Subject() + " " + why);
      if (!matched) return;
      // A matched series counts with its own Duration and its own Start and End. These are not cut
      // to the day's range as single meetings are.
      count(*item, all_day, static_cast<int32_t>(item->Duration()), item->Start(), item->End());
    });
  }

  std::vector<std::string>& lines = day_lines.lines;
  // The lines are sorted only when all of them were kept. The index arithmetic needs at least one
  // line, since a size of 0 would give an upper bound of -1.
  if (!day_lines.overflow && !lines.empty()) QuickSort(lines, 0, static_cast<int32_t>(lines.size()) - 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line already ends in "\r\n". Lines after the first are joined with a single space in
    // front.
    if (i > 0) acc.meetingDetails += " ";
    acc.meetingDetails += lines[i];
  }
}

// Sorts in place over the inclusive range inLow..inHi, and returns at once when inHi < inLow. The
// middle element is the pivot, and the two scans stop at the range ends. For ["b","a"], the pivot
// is "b" and neither scan moves. The swap gives ["a","b"] and leaves lo=1, hi=0, so neither
// recursive call runs.
void TallyvaneReport::QuickSort(std::vector<std::string>& vArray, int32_t inLow, int32_t inHi) {
  if (inHi < inLow) return;
  const std::string pivot = vArray[static_cast<size_t>((inLow + inHi) / 2)];
  int32_t lo = inLow, hi = inHi;
  while (lo <= hi) {
    while (vArray[lo] < pivot && lo < inHi) ++lo;
    while (pivot < vArray[hi] && hi > inLow) --hi;
    if (lo <= hi) {
      std::swap(vArray[lo], vArray[hi]);
      ++lo;
      --hi;
    }
  }
  if (inLow < hi) QuickSort(vArray, inLow, hi);
  if (lo < inHi) QuickSort(vArray, lo, inHi);
}
