#include "addin/worklog/import_marks.h"

#include <algorithm>
#include <cstdio>

#include "platform/locale/automation_date.h"
#include "platform/locale/clock_change.h"

namespace {

constexpr size_t kEntryLength = 14;  // yyyymmdd, the form letter, five digits
constexpr char kTimeOfDayForm = '_';
constexpr char kMomentForm = 'm';
constexpr char kClockForm = 't';  // follows its day's entry
constexpr size_t kNone = static_cast<size_t>(-1);
// A line may end at midnight itself: the granularizer clips a granule to
// the day's end, which is an hour later on a day the clock goes back. The
// lines after a clock set back follow those before it (DayClock), so a
// day's moments may go past that end: a mark holds what its five digits
// can, lest the lines beyond it be taken again at every import.
constexpr int32_t kLastMark = 99999;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t Number(std::string_view digits) {
  int32_t n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool IsRealDay(int32_t day) {
  const int year = day / 10000, month = day / 100 % 100, date = day % 100;
  return year >= 1 && month >= 1 && month <= 12 && date >= 1 && date <= platform::locale::DaysInMonth(year, month);
}

bool ClockGoesBackOn(int32_t day) {
  const std::optional<platform::locale::ClockChange> change =
      platform::locale::ClockChangeOn(platform::locale::FromParts(day / 10000, day / 100 % 100, day % 100));
  return change && change->shift < 0;
}

}  // namespace

int32_t ClampMark(int64_t seconds) {
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, kLastMark));
}

std::optional<ImportMarks> ImportMarks::Parse(std::string_view text, int32_t last_day) {
  ImportMarks marks;
  if (text.empty()) return marks;
  if (text.front() == '|') text.remove_prefix(1);
  size_t pos = 0;
  // The entry the one in hand may tell the clock of: the one just before it,
  // when it counted.
  size_t previous = kNone;
  while (pos <= text.size()) {
    size_t bar = text.find('|', pos);
    if (bar == std::string_view::npos) bar = text.size();
    std::string_view entry = text.substr(pos, bar - pos);
    if (entry.size() != kEntryLength ||
        (entry[8] != kTimeOfDayForm && entry[8] != kMomentForm && entry[8] != kClockForm) ||
        !AllDigits(entry.substr(0, 8)) || !AllDigits(entry.substr(9))) {
      return std::nullopt;
    }
    const int32_t day = Number(entry.substr(0, 8));
    if (!IsRealDay(day) || day > last_day) return std::nullopt;
    if (entry[8] == kClockForm) {
      // Only right after its own day's entry, once.
      if (previous == kNone || marks.entries_[previous].day != day) return std::nullopt;
      marks.entries_[previous].clock = Number(entry.substr(9));
      previous = kNone;
    } else if (marks.index_.emplace(day, marks.entries_.size()).second) {
      // The first entry of a day is the one that counts, as a search of the
      // text for the day finds it.
      marks.entries_.push_back({day, Number(entry.substr(9)), entry[8] == kMomentForm, std::nullopt});
      previous = marks.entries_.size() - 1;
    } else {
      previous = kNone;
    }
    pos = bar + 1;
  }
  return marks;
}

std::optional<int32_t> ImportMarks::Find(int32_t day) const {
  const Entry* entry = FindEntry(day);
  if (entry == nullptr) return std::nullopt;
  return entry->mark;
}

const ImportMarks::Entry* ImportMarks::FindEntry(int32_t day) const {
  const auto found = index_.find(day);
  return found == index_.end() ? nullptr : &entries_[found->second];
}

void ImportMarks::Set(int32_t day, int32_t mark, std::optional<int32_t> clock) {
  const auto [found, added] = index_.emplace(day, entries_.size());
  if (added) entries_.push_back({day, 0, false, std::nullopt});
  Entry& entry = entries_[found->second];
  entry.mark = ClampMark(mark);
  entry.moment_form = ClockGoesBackOn(day);
  entry.clock = clock && ClampMark(*clock) != entry.mark ? std::optional<int32_t>(ClampMark(*clock)) : std::nullopt;
}

void ImportMarks::Remove(int32_t day) {
  RemoveUnless([day](const Entry& entry) { return entry.day != day; });
}

void ImportMarks::Reindex() {
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].day, i);
}

std::string ImportMarks::Text() const {
  std::string text;
  text.reserve(entries_.size() * 2 * (kEntryLength + 1));
  char entry[32];
  for (const Entry& e : entries_) {
    if (!text.empty()) text += '|';
    std::snprintf(entry, sizeof entry, "%08d%c%05d", e.day, e.moment_form ? kMomentForm : kTimeOfDayForm, e.mark);
    text += entry;
    if (e.clock) {
      std::snprintf(entry, sizeof entry, "|%08d%c%05d", e.day, kClockForm, *e.clock);
      text += entry;
    }
  }
  return text;
}
