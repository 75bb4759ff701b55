#include "addin/worklog/import_marks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kEntryLength = 14;  // yyyymmdd, "_", five digits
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

}  // namespace

int32_t ClampMark(int64_t seconds) {
  return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, kLastMark));
}

std::optional<ImportMarks> ImportMarks::Parse(std::string_view text) {
  ImportMarks marks;
  if (text.empty()) return marks;
  if (text.front() == '|') text.remove_prefix(1);
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t bar = text.find('|', pos);
    if (bar == std::string_view::npos) bar = text.size();
    std::string_view entry = text.substr(pos, bar - pos);
    if (entry.size() != kEntryLength || entry[8] != '_' || !AllDigits(entry.substr(0, 8)) ||
        !AllDigits(entry.substr(9))) {
      return std::nullopt;
    }
    int32_t mark = Number(entry.substr(9));
    if (mark > kLastMark) return std::nullopt;
    int32_t day = Number(entry.substr(0, 8));
    // The first entry of a day is the one that counts, as a search of the
    // text for the day finds it.
    if (!marks.Find(day)) marks.entries_.push_back({day, mark});
    pos = bar + 1;
  }
  return marks;
}

std::optional<int32_t> ImportMarks::Find(int32_t day) const {
  for (const Entry& entry : entries_) {
    if (entry.day == day) return entry.mark;
  }
  return std::nullopt;
}

void ImportMarks::Set(int32_t day, int32_t mark) {
  for (Entry& entry : entries_) {
    if (entry.day == day) {
      entry.mark = ClampMark(mark);
      return;
    }
  }
  entries_.push_back({day, ClampMark(mark)});
}

void ImportMarks::Remove(int32_t day) {
  std::erase_if(entries_, [day](const Entry& entry) { return entry.day == day; });
}

std::string ImportMarks::Text() const {
  std::string text;
  char entry[32];
  for (const Entry& e : entries_) {
    if (!text.empty()) text += '|';
    std::snprintf(entry, sizeof entry, "%08d_%05d", e.day, e.mark);
    text += entry;
  }
  return text;
}
