// Copying the fields of e-mail records into the slots they line up with.
//
// Both files follow the local clock, which can go back (set by hand, or at
// the end of summer time): the lines written after it repeat times of day
// written before, and a time of day orders a slot and a record only within
// one run of the clock. A day's files read again whole (a restarted
// tracker, a changed granule size, the console granularizer) are therefore
// lined up run by run, each run with the records written up to its end, so
// that each slot takes what the passes made as the files grew gave it.
#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "common/line_reader.h"
#include "common/slot.h"
#include "common/slot_line.h"
#include "common/trace.h"
#include "common/utils.h"

TV_VERSION_RECORD(slot_extra_cc)

namespace {

const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";

// What lining a slot up with the extras reads of it.
struct SlotFacts {
  bool hasStart = false;
  bool hasEnd = false;
  int64_t start = 0;
  int64_t end = 0;
  const std::string* keyValue = nullptr;  // null when the slot lacks the key
};

SlotFacts factsOf(const Slot& slot, const std::string& key) {
  SlotFacts facts;
  facts.hasStart = slot.findStartTime(facts.start);
  facts.hasEnd = slot.findEndTime(facts.end);
  auto value = slot.find(key);
  if (value != slot.end()) facts.keyValue = &value->second;
  return facts;
}

// The facts of slot lines, read as Slot(line) would read them, without
// building the slots. Each value of the key is kept once however many lines
// give it: a day repeats few subjects.
class LineFacts : public SlotLineVisitor {
 public:
  explicit LineFacts(const std::string& key) : key_(key), traced_(TraceOverall::wants(0)) {}

  SlotFacts read(std::string_view line) {
    // A line without the key's text cannot hold the key, and the line-up
    // passes over a slot without it whatever its times: only the trace that
    // shows such a slot's end needs the line read.
    if (!traced_ && line.find(key_) == std::string_view::npos) return {};
    start_ = end_ = value_ = std::nullopt;
    visitSlotLine(line, *this);
    SlotFacts facts;
    if (start_) facts.hasStart = true, facts.start = leadingInteger(*start_);
    if (end_) facts.hasEnd = true, facts.end = leadingInteger(*end_);
    if (value_) facts.keyValue = &keptValue(*value_);
    return facts;
  }

  void pair(std::string_view key, std::string_view value) override {
    // A key given twice keeps its later value.
    if (key == kStartTime) start_ = value;
    if (key == kEndTime) end_ = value;
    if (key == key_) value_ = value;
  }

 private:
  const std::string& keptValue(std::string_view value) {
    auto kept = values_.lower_bound(value);
    if (kept == values_.end() || *kept != value) kept = values_.emplace_hint(kept, value);
    return *kept;
  }

  const std::string& key_;
  const bool traced_;
  std::optional<std::string_view> start_, end_, value_;
  std::set<std::string, std::less<>> values_;
};

// The statements of the line-up belong to addExtraInfo's trace scope.
#define LINE_UP_TRACE(level, message) TRACE_AS("Slot", "addExtraInfo", level, message)

// The tracker samples once a second: the slot that shows a mail the user
// has just picked starts at most this long after Mailsnap's record of it.
constexpr int64_t kSampleLag = 1;

// A slot that holds the match key, as a run of the clock keeps it.
struct KeyedSlot {
  int64_t start;
  int64_t reach;  // the latest time the run's slots reached up to this one
  const std::string* value;
};

// A stretch of slots in which the clock did not go back: times of day
// compare only within one. Told by the slots that hold the key, the only
// ones lined up.
struct ClockRun {
  size_t first = 0;              // its first slot
  std::vector<KeyedSlot> keyed;  // in time order
  int64_t reach() const { return keyed.back().reach; }
};

// The runs of the slots. A run ends where a slot starts before the slots
// before it reached: it was sampled after the clock was set back (or summer
// time ended).
std::vector<ClockRun> clockRuns(const std::deque<SlotFacts>& facts) {
  std::vector<ClockRun> runs(1);
  for (size_t i = 0; i < facts.size(); ++i) {
    const SlotFacts& slot = facts[i];
    if (slot.keyValue == nullptr || !slot.hasStart || !slot.hasEnd) continue;
    ClockRun* run = &runs.back();
    if (!run->keyed.empty() && slot.start < run->reach()) run = &runs.emplace_back(ClockRun{i, {}});
    const int64_t reach = std::max({slot.start, slot.end, run->keyed.empty() ? slot.end : run->reach()});
    run->keyed.push_back({slot.start, reach, slot.keyValue});
  }
  return runs;
}

// Whether a slot of the run shows the mail of the record made at `time`:
// it holds the record's value of the key and covers that time, or starts
// within the sampling lag after it.
bool showsMail(const ClockRun& run, int64_t time, const std::string& value) {
  auto slot = std::partition_point(run.keyed.begin(), run.keyed.end(),
                                   [time](const KeyedSlot& keyed) { return keyed.reach < time; });
  for (; slot != run.keyed.end() && slot->start <= time + kSampleLag; ++slot) {
    if (*slot->value == value) return true;
  }
  return false;
}

// For each run, where the records written before the clock went back after
// it end; for the last run, the end of the list. Mailsnap's records follow
// the same clock: a record was written after the run when its time goes
// back from the run's record before it, or when a slot of a later run shows
// its mail at its time and no slot of this run does. Where both runs show
// it, the record stays with the earlier run, which would lose its mail's
// sender otherwise; the later run sees it too.
std::vector<SlotList::const_iterator> recordsEnds(const std::vector<ClockRun>& runs, const SlotList& extras,
                                                  const std::string& key) {
  std::vector<SlotList::const_iterator> ends(runs.size(), extras.end());
  size_t run = 0;
  bool runHasRecord = false;
  int64_t before = 0;  // the time of the run's record before, when it has one
  for (auto extra = extras.begin(); extra != extras.end() && run + 1 < runs.size(); ++extra) {
    int64_t time;
    if (!(*extra)->findStartTime(time)) continue;
    const auto value = (*extra)->find(key);
    auto shownBy = [&](const ClockRun& other) {
      return value != (*extra)->end() && showsMail(other, time, value->second);
    };
    auto writtenAfter = [&] {
      if (runHasRecord && time < before) return true;
      const auto later = runs.begin() + static_cast<std::ptrdiff_t>(run) + 1;
      return !shownBy(runs[run]) && std::any_of(later, runs.end(), shownBy);
    };
    while (run + 1 < runs.size() && writtenAfter()) {
      ends[run++] = extra;
      runHasRecord = false;
    }
    runHasRecord = true;
    before = time;
  }
  return ends;
}

// The walk of addExtraInfo over the slots [first, last) of one run, from the
// last to the first, against the extras before `extrasEnd`: match(i, extra)
// gives slot i the extra's keys.
template <typename Match>
void lineUpRun(const std::deque<SlotFacts>& facts, size_t first, size_t last, const SlotList& extras,
               SlotList::const_iterator extrasEnd, const std::string& key, Match& match) {
  // The cursor only moves from the run's last extra towards the first; past
  // the first extra the run's walk ends.
  auto cursor = std::make_reverse_iterator(extrasEnd);
  int64_t extraStart = 0;
  // Moves the cursor past extras without a StartTime; false past the first.
  auto settle = [&]() {
    while (cursor != extras.rend() && !(*cursor)->findStartTime(extraStart)) ++cursor;
    return cursor != extras.rend();
  };
  for (size_t i = last; i-- > first;) {
    const SlotFacts& slot = facts[i];
    if (!slot.hasEnd) continue;  // skipped, the walk goes on
    const int64_t end = slot.end;
    if (slot.keyValue == nullptr) {
      LINE_UP_TRACE(0, "slot ending at " << end << " does not have the extra info match key");
      continue;
    }
    LINE_UP_TRACE(0, "look backwards for extra info that lines up with slot ending at " << end);
    if (!settle()) return;
    while (end < extraStart) {
      LINE_UP_TRACE(0, "extras slot is at a later time (" << extraStart << " > " << end
                                                          << ") so more to earlier extra");
      ++cursor;
      if (!settle()) return;
    }
    const Slot& extra = **cursor;
    auto extraValue = extra.find(key);
    if (extraValue == extra.end()) continue;
    LINE_UP_TRACE(0, "Key " << key << " is present in both, with values " << key << ":" << *slot.keyValue << "|"
                            << " and " << key << ":" << extraValue->second << "|");
    if (*slot.keyValue != extraValue->second) continue;
    LINE_UP_TRACE(1, "Found match of extra info at " << extraStart << " for ["
                                                     << (slot.hasStart ? intToString(slot.start) : "?") << ","
                                                     << end << ")");
    match(i, extra);
  }
}

// Lines the extras up with the slots, run of the clock by run: each run
// with the extras written up to its end, as the passes made while the files
// grew lined it up.
template <typename Match>
void lineUpExtras(const std::deque<SlotFacts>& facts, const SlotList& extras, const std::string& key, Match match) {
  TRACE_FUNCTION("Slot", "addExtraInfo");
  if (extras.empty()) return;
  const std::vector<ClockRun> runs = clockRuns(facts);
  const std::vector<SlotList::const_iterator> ends = recordsEnds(runs, extras, key);
  for (size_t run = runs.size(); run-- > 0;) {
    const size_t last = run + 1 < runs.size() ? runs[run + 1].first : facts.size();
    lineUpRun(facts, runs[run].first, last, extras, ends[run], key, match);
  }
}

}  // namespace

bool Slot::checkMatch(const SlotPtr& a, const SlotPtr& b, const std::string& key) {
  TRACE_FUNCTION("Slot", "checkMatch");
  auto valueA = a->find(key);
  auto valueB = b->find(key);
  if (valueA == a->end() || valueB == b->end()) return false;
  TRACE(0, "Key " << key << " is present in both, with values " << key << ":" << valueA->second << "|"
                  << " and " << key << ":" << valueB->second << "|");
  return valueA->second == valueB->second;
}

void Slot::giveExtraInfo(const Slot& extra) {
  reserve(size() + extra.size() + 1);  // and the Duration a fold adds
  for (const auto& [extraKey, value] : extra) {
    if (extraKey == kStartTime || extraKey == kEndTime) continue;
    TRACE_AS("Slot", "addExtraInfo", 0, "  Add to slot: [" << extraKey << "] = " << value);
    (*this)[extraKey] = value;
  }
}

void Slot::addExtraInfo(SlotList& slots, const SlotList& extras, const std::string& key) {
  std::deque<SlotFacts> facts;
  std::vector<Slot*> slotAt;
  for (const SlotPtr& slot : slots) {
    facts.push_back(factsOf(*slot, key));
    slotAt.push_back(slot.get());
  }
  lineUpExtras(facts, extras, key, [&slotAt](size_t i, const Slot& extra) { slotAt[i]->giveExtraInfo(extra); });
}

std::vector<const Slot*> lineUpExtraInfo(std::istream& lines, const SlotList& extras, const std::string& key) {
  LineFacts reader(key);
  std::deque<SlotFacts> facts;  // grows without copying or holding twice its size
  forEachLine(lines, true, [&](std::string_view line) { facts.push_back(reader.read(line)); });
  std::vector<const Slot*> extraOf(facts.size(), nullptr);
  lineUpExtras(facts, extras, key, [&extraOf](size_t i, const Slot& extra) { extraOf[i] = &extra; });
  return extraOf;
}
