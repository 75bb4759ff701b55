// TallyvaneReport: one day of a report: the work log's activities that
// overlap the day's window, added to their groups, the CSV file and the
// detail lines; then the day's meetings.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/activity_copy_mark.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/fso/text_stream.h"
#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"

namespace {

namespace loc = platform::locale;

// Byte limit for a group name before it is cut and given "...", so a cut name has at most 38
// bytes.
constexpr size_t kGroupValueLength = 35;
// Maximum handed to the progress form for each day's walk.
constexpr int32_t kProgressMaximum = 40;

}  // namespace

// Builds the group key of an item for the chosen detail type. A 40-byte value, for example, keeps
// its first 35 bytes, fewer if byte 35 continues a UTF-8 character, then gets "...". Description
// keys are prefixed with the item's Type, and Start keys are the long date of the start.
std::string TallyvaneReport::GroupValue(platform::outlook::AppointmentItem& item, const std::string& detailType) {
  std::string value = Attribute(detailType, item);
  if (value.size() > kGroupValueLength) {
    size_t cut = kGroupValueLength;
    // Never end inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value = value.substr(0, cut) + "...";
  }
  if (detailType == "Description") {
    const std::string type = Attribute("Type", item);
    if (!type.empty()) value = type + ", " + value;
  }
  if (detailType == "Start") {
    // An item without a readable "Start" is grouped under its own day.
    loc::Date start = item.Start();
    try {
      start = loc::ParseDateTime(Attribute("Start", item));
    } catch (const loc::ParseError&) {
    }
    value = loc::FormatDate(start, loc::DateForm::kLongDate);
  }
  return value;
}

// Gets the work-log items that overlap one day's window, sorted by start, or null when the window
// text or the restriction fails. With minutes 540 and 1020, for example, it takes items ending
// after minute 540 and starting by minute 1019.
std::shared_ptr<platform::outlook::Items> TallyvaneReport::ItemsOfWindow(
    const std::shared_ptr<platform::outlook::MAPIFolder>& folder, Date day, const Gathering& how,
    GuardedSteps& steps) {
  // Taken: what ends after the window's start and starts no later than its
  // last minute; the filter's texts always carry hours and minutes.
  std::string start_text, end_text;
  const bool window = steps.Run([&] {
    TallyvaneUtils& utils = Required(Required(mMain).Utils());
    const std::string d = loc::FormatDate(day, loc::DateForm::kShortDate);
    start_text = utils.ConvertToDateString(d, how.startMins);
    end_text = utils.ConvertToDateString(d, how.endMins - 1);
  });
  steps.Trace("start: " + start_text + " end: " + end_text);
  if (!window) return nullptr;
  std::shared_ptr<platform::outlook::Items> items;
  const bool read = steps.Run([&] {
    items = Required(folder.get()).Items()->Restrict("[End] > \"" + start_text + "\" and [Start] <= \"" +
                                                       end_text + "\"");
    items->Sort("[Start]");
  });
  return read ? items : nullptr;
}

// Runs one step; a failure marks the report incomplete and returns false, so callers need not
// check each step.
bool TallyvaneReport::Accumulators::Read(GuardedSteps& steps, FunctionRef<void()> step) {
  if (steps.Run(step)) return true;
  complete = false;
  return false;
}

// True when the item is not of the add-in's own form class and the work log holds a copy referring
// to its entry ID; such items are left out of the totals. A failed check gives false and marks the
// report incomplete.
bool TallyvaneReport::IsLeftBesideItsCopy(platform::outlook::AppointmentItem& item,
                                          const std::shared_ptr<platform::outlook::MAPIFolder>& folder,
                                          GuardedSteps& steps, Accumulators& acc) {
  bool left = false;
  acc.Read(steps, [&] {
    if (item.MessageClass() == Strings().mFormClass) return;
    left = FindActivityCopy(*Required(folder.get()).Items(), item.EntryID()) != nullptr;
  });
  return left;
}

// Adds one day to the accumulators, then the day's meetings unless cancelled, and returns true on
// a cancel. A failed step leaves its value at zero or empty and clears complete.
bool TallyvaneReport::GetReportInfo(Date day, const Gathering& how, Accumulators& acc) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "GetReportInfo ", ":", mStepLabel);
  bool cancelled = false;
  std::shared_ptr<platform::outlook::MAPIFolder> folder;
  acc.Read(steps, [&] { folder = Required(mMain).GetWorkLog(); });
  steps.SetLabel("format start");
  std::shared_ptr<platform::outlook::Items> items = ItemsOfWindow(folder, day, how, steps);
  if (!items) acc.complete = false;
  steps.SetLabel("call initialize");
  steps.Run([&] {
    TallyvaneStrings& strings = Strings();
    Required(how.progress)
        .Initialise(strings.mLogName, strings.mReportProgress1,
                    strings.mReportProgress2 + loc::FormatDate(day, loc::DateForm::kLongDate), strings.mCancel,
                    kProgressMaximum, true);
    how.progress->Show();
  });
  int32_t count = 0;
  if (items) acc.Read(steps, [&] { count = items->Count(); });
  int32_t handled = 0;
  // Items are numbered from 1 and walked from the last, so the latest start comes first.
  for (int32_t index = count; index >= 1 && !cancelled; --index) {
    std::shared_ptr<platform::outlook::AppointmentItem> item;
    // A failed fetch, or an item that is not an appointment, is skipped but still counted as
    // handled.
    acc.Read(steps, [&] { item = platform::outlook::AsAppointmentItem(items->Item(index)); });
    if (item && !IsLeftBesideItsCopy(*item, folder, steps, acc)) {
      int32_t minutes = 0;
      acc.Read(steps, [&] {
        // The duration stays in the total even if a later step for this item fails.
        minutes = static_cast<int32_t>(item->Duration());
        acc.totalMins += minutes;
      });
      if (how.csv) {
        acc.Read(steps, [&] { how.csv->WriteLine(ToCSVLine(*item, "", false, 0, item->Start(), item->End())); });
      }
      steps.SetLabel("call getattribute");
      std::string value;
      acc.Read(steps, [&] { value = GroupValue(*item, how.detailType); });
      steps.SetLabel("go through reportAttributeArray");
      std::string detail;
      if (how.detailed) {
        acc.Read(steps, [&] { detail = ToDetailString(*item, how.detailType, how.html, "", false, 0, item->Start(), item->End()); });
      }
      // The first sight of a value appends a group and stores its index in the map; later items
      // add minutes to that group. details gets a list for each new group even when not detailed,
      // keeping its indexes in step with attributes.
      const auto [found, added] = acc.index.try_emplace(value, acc.attributes.size());
      if (added) {
        acc.attributes.push_back(value);
        acc.times.push_back(minutes);
        acc.details.emplace_back().push_back(std::move(detail));
      } else {
        acc.times[found->second] += minutes;
        if (how.detailed) acc.details[found->second].push_back(std::move(detail));
      }
    }
    ++handled;
    steps.Run([&] {
      how.progress->Update(handled);
      // The progress form and the add-in's end are polled after each item, so a cancel stops the
      // walk before the next item.
      cancelled = how.progress->IsCancelled() || Ended();
    });
  }
  // The day's meetings are gathered only when the walk was not cancelled.
  if (!cancelled) GetCalendarInfoForDay(day, how, acc);
  return cancelled;
}
