// Copying the fields of e-mail records into the slots they line up with.
#include "common/slot.h"
#include "common/trace.h"
#include "common/utils.h"

TV_VERSION_RECORD(slot_extra_cc)

namespace {

const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";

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

void Slot::addExtraInfo(SlotList& slots, const SlotList& extras, const std::string& key) {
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
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    const SlotPtr& slot = *it;
    int64_t end;
    if (!slot->findEndTime(end)) continue;  // skipped, the walk goes on
    if (slot->find(key) == slot->end()) {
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
    const SlotPtr& extra = *cursor;
    if (!checkMatch(slot, extra, key)) continue;
    int64_t slotStart = 0;
    bool hasStart = slot->findStartTime(slotStart);
    TRACE(1, "Found match of extra info at " << extraStart << " for [" << (hasStart ? intToString(slotStart) : "?")
                                              << "," << end << ")");
    for (const auto& [extraKey, value] : *extra) {
      if (extraKey == kStartTime || extraKey == kEndTime) continue;
      TRACE(0, "  Add to slot: [" << extraKey << "] = " << value);
      (*slot)[extraKey] = value;
    }
  }
}
