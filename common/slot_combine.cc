// Whether a slot shows activity, combining two slots, and anonymizing idle
// slots.
#include <limits>

#include "common/slot.h"
#include "common/trace.h"
#include "common/utils.h"
#include "common/vista_flag.h"

TV_VERSION_RECORD(slot_combine_cc)

namespace {

const std::string kIdle = "Idle";
const std::string kAppType = "AppType";
const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";
const std::string kEmpty;

bool isActiveUnder(const Slot& slot, const KeyInfo& table) {
  auto idle = slot.find(kIdle);
  if (idle != slot.end()) return idle->second == "N" || idle->second == "n";
  for (const auto& [key, value] : slot) {
    if (table.isActivityIndicator(key)) return true;
  }
  auto appType = slot.find(kAppType);
  return appType != slot.end() && leadingInteger(appType->second) == 1 && vistaOrLater.load();
}

void assignInto(Slot* ab, const std::string& key, const std::string& value) {
  if (ab == nullptr) return;
  std::string& target = (*ab)[key];
  if (&target != &value) target = value;
}

// The average of nA over a's length and nB over b's, weighted by the
// lengths; false (nothing to assign) when the lengths add up to nothing or
// the arithmetic would overflow.
bool weightedAverage(const Slot& a, const Slot& b, int64_t nA, int64_t nB, int64_t& wA, int64_t& wB,
                     int64_t& average) {
  int64_t durA = a.getEndTime() - a.getStartTime();
  int64_t durB = b.getEndTime() - b.getStartTime();
  int64_t total, weights;
  if (__builtin_mul_overflow(nA, durA, &wA) || __builtin_mul_overflow(nB, durB, &wB) ||
      __builtin_add_overflow(wA, wB, &weights) || __builtin_add_overflow(durA, durB, &total) || total == 0) {
    return false;
  }
  average = weights / total;  // truncates toward zero
  return true;
}

}  // namespace

bool Slot::isActive() const { return isActiveUnder(*this, *keyInfo()); }

bool Slot::combineSlots(SlotPtr a, SlotPtr b, SlotPtr ab, bool checkActivity, int specificityLevel) {
  TRACE_FUNCTION("Slot", "combineSlots");
  TRACE(0, "specificityLevel = " << specificityLevel);
  KeyInfoPtr table = keyInfo();
  bool activeA = isActiveUnder(*a, *table);
  bool activeB = isActiveUnder(*b, *table);
  if (checkActivity && activeA != activeB) {
    TRACE(0, "checking activity and active A:" << activeA << " != B:" << activeB << " so return FALSE");
    return false;
  }
  Slot* result = ab.get();
  auto traceResult = [&](const std::string& key) {
    if (result == nullptr) return;
    auto it = result->find(key);
    if (it != result->end()) {
      TRACE(0, "result for key:" << key << " is valueAB:" << it->second);
    } else {
      TRACE(0, "result for key:" << key << " is no value");
    }
  };

  // a's keys, with b's value of each found by walking b alongside (both are
  // in key order). ab may be a or b itself: no node of a or b is removed.
  auto bIt = b->begin();
  for (auto aIt = a->begin(); aIt != a->end(); ++aIt) {
    const std::string& key = aIt->first;
    const std::string& valueA = aIt->second;
    while (bIt != b->end() && bIt->first < key) ++bIt;
    const std::string& valueB = bIt != b->end() && bIt->first == key ? bIt->second : kEmpty;
    ComboKind kind = table->getCombo(key, specificityLevel);
    TRACE(0, comboName(kind) << " key:" << key << " has valueA:" << valueA << ", valueB:" << valueB);
    switch (kind) {
      case IDENTICAL_MATCH:
        if (valueA != valueB) {
          TRACE(0, "not IDENTICAL so return FALSE");
          return false;
        }
        assignInto(result, key, valueA);
        break;
      case IGNORE_KEEPFIRST: assignInto(result, key, valueA.empty() ? valueB : valueA); break;
      case IGNORE_KEEPLAST: assignInto(result, key, valueB.empty() ? valueA : valueB); break;
      case NUMBER_ADD: {
        int64_t nA = leadingInteger(valueA);
        int64_t nB = leadingInteger(valueB);
        int64_t sum;
        if (__builtin_add_overflow(nA, nB, &sum)) {
          TRACE(3, "Add of numbers " << nA << " + " << nB << " failed");
          return false;
        }
        assignInto(result, key, intToString(sum));
        break;
      }
      case NUMBER_AVERAGE: {
        int64_t wA = 0, wB = 0, average = 0;
        if (!weightedAverage(*a, *b, leadingInteger(valueA), leadingInteger(valueB), wA, wB, average)) {
          TRACE(3, "Average of numbers " << wA << " + " << wB << " failed");
          return false;
        }
        assignInto(result, key, intToString(average));
        break;
      }
      case STRING_APPEND: assignInto(result, key, valueA + valueB); break;
      case DROP: break;
    }
    traceResult(key);
  }

  // b's keys that a lacks: a lone value is taken over unchanged.
  auto aIt = a->begin();
  for (auto it = b->begin(); it != b->end(); ++it) {
    const std::string& key = it->first;
    while (aIt != a->end() && aIt->first < key) ++aIt;
    if (aIt != a->end() && aIt->first == key) continue;
    const std::string& valueB = it->second;
    ComboKind kind = table->getCombo(key, specificityLevel);
    if (kind == IDENTICAL_MATCH) {
      TRACE(0, "IDENTICAL key:" << key << " has valueA missing, valueB:" << valueB << " so return FALSE");
      return false;
    }
    if (kind == DROP) {
      TRACE(0, "DROP key:" << key << " has valueA missing, valueB:" << valueB);
    } else {
      TRACE(0, "combo:" << static_cast<int>(kind) << " key:" << key << " has valueA missing, valueB:" << valueB);
      assignInto(result, key, valueB);
    }
    traceResult(key);
  }
  TRACE(0, "return TRUE");
  return true;
}

void Slot::anonymizeIdle(SlotList& slots) {
  TRACE_FUNCTION("Slot", "anonymizeIdle");
  KeyInfoPtr table = keyInfo();
  for (const SlotPtr& slot : slots) {
    if (isActiveUnder(*slot, *table)) continue;
    int64_t start, finish;
    if (!slot->findStartTime(start) || !slot->findEndTime(finish)) {
      TRACE(3, "inactive slot without StartTime or EndTime left as it is: " << *slot);
      continue;
    }
    slot->clear();
    slot->setNumber(kStartTime, start);
    slot->setNumber(kEndTime, finish);
    (*slot)[kIdle] = "Y";
  }
}
