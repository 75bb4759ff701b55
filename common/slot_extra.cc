// Copying the fields of e-mail records into the slots they line up with.
#include <deque>
#include <optional>
#include <set>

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

// The walk of addExtraInfo over slots given from the last to the first:
// facts(it) reads a slot, match(it, extra) gives it the extra's keys.
template <typename ReverseIt, typename Facts, typename Match>
void lineUpExtras(ReverseIt first, ReverseIt last, const SlotList& extras, const std::string& key, Facts facts,
                  Match match) {
  TRACE_FUNCTION("Slot", "addExtraInfo");
  if (extras.empty()) return;
  // The cursor only moves from the last extra towards the first over the
  // whole call; past the first extra the call ends.
  auto cursor = extras.rbegin();
  int64_t extraStart = 0;
  // Moves the cursor past extras without a StartTime; false past the first.
  auto settle = [&]() {
    while (cursor != extras.rend() && !(*cursor)->findStartTime(extraStart)) ++cursor;
    return cursor != extras.rend();
  };
  for (auto it = first; it != last; ++it) {
    const SlotFacts slot = facts(it);
    if (!slot.hasEnd) continue;  // skipped, the walk goes on
    const int64_t end = slot.end;
    if (slot.keyValue == nullptr) {
      TRACE(0, "slot ending at " << end << " does not have the extra info match key");
      continue;
    }
    TRACE(0, "look backwards for extra info that lines up with slot ending at " << end);
    if (!settle()) return;
    while (end < extraStart) {
      TRACE(0, "extras slot is at a later time (" << extraStart << " > " << end << ") so more to earlier extra");
      ++cursor;
      if (!settle()) return;
    }
    const Slot& extra = **cursor;
    auto extraValue = extra.find(key);
    if (extraValue == extra.end()) continue;
    TRACE(0, "Key " << key << " is present in both, with values " << key << ":" << *slot.keyValue << "|"
                    << " and " << key << ":" << extraValue->second << "|");
    if (*slot.keyValue != extraValue->second) continue;
    TRACE(1, "Found match of extra info at " << extraStart << " for ["
                                              << (slot.hasStart ? intToString(slot.start) : "?") << "," << end
                                              << ")");
    match(it, extra);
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
  lineUpExtras(
      slots.rbegin(), slots.rend(), extras, key, [&key](SlotList::reverse_iterator it) { return factsOf(**it, key); },
      [](SlotList::reverse_iterator it, const Slot& extra) { (*it)->giveExtraInfo(extra); });
}

std::vector<const Slot*> lineUpExtraInfo(std::istream& lines, const SlotList& extras, const std::string& key) {
  LineFacts reader(key);
  std::deque<SlotFacts> facts;  // grows without copying or holding twice its size
  forEachLine(lines, true, [&](std::string_view line) { facts.push_back(reader.read(line)); });
  std::vector<const Slot*> extraOf(facts.size(), nullptr);
  using It = std::deque<SlotFacts>::const_reverse_iterator;
  lineUpExtras(
      facts.crbegin(), facts.crend(), extras, key, [](It it) { return *it; },
      [&](It it, const Slot& extra) { extraOf[static_cast<size_t>(facts.crend() - it - 1)] = &extra; });
  return extraOf;
}
