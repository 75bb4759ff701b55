// Whether a slot shows activity, combining two slots, and anonymizing idle
// slots.
#include <vector>

#include "common/app_type.h"
#include "common/message_error.h"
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

// rows, when given, are the slot's keys' rows under the table: a row marks
// activity for its own key, and the DEFAULT row for keys without one, just
// as holdsActivityIndicator reads the table.
bool isActiveUnder(const Slot& slot, const KeyInfo& table, const KeyInfoEntry* const* rows = nullptr) {
  if (rows != nullptr) {
    auto idle = slot.find(kIdle);
    if (idle != slot.end()) return idle->second == "N" || idle->second == "n";
    for (size_t i = 0; i < slot.size(); ++i) {
      if (rows[i] != nullptr && rows[i]->activityIndicator) return true;
    }
  } else {
    const std::string* idle = nullptr;
    const bool indicated = table.holdsActivityIndicator(slot, &idle);
    if (idle != nullptr) return *idle == "N" || *idle == "n";
    if (indicated) return true;
  }
  auto appType = slot.find(kAppType);
  return appType != slot.end() && leadingInteger(appType->second) == app_type::kInternetExplorer && vistaOrLater.load();
}

// A slot's length for NUMBER_AVERAGE, read when first needed.
class Length {
 public:
  int64_t get(const Slot& slot) {
    if (!endRead_) endRead_ = true, hasEnd_ = slot.findEndTime(end_);
    if (!hasEnd_) throw MessageError("Failed to find EndTime for slot");
    if (!startRead_) startRead_ = true, hasStart_ = slot.findStartTime(start_);
    if (!hasStart_) throw MessageError("Failed to find StartTime for slot");
    return end_ - start_;
  }

 private:
  bool startRead_ = false, hasStart_ = false;
  bool endRead_ = false, hasEnd_ = false;
  int64_t start_ = 0, end_ = 0;
};

// The average of nA over a's length and nB over b's, weighted by the
// lengths; false (nothing to assign) when the lengths add up to nothing or
// the arithmetic would overflow.
bool weightedAverage(int64_t durA, int64_t durB, int64_t nA, int64_t nB, int64_t& wA, int64_t& wB,
                     int64_t& average) {
  int64_t total, weights;
  if (__builtin_mul_overflow(nA, durA, &wA) || __builtin_mul_overflow(nB, durB, &wB) ||
      __builtin_add_overflow(wA, wB, &weights) || __builtin_add_overflow(durA, durB, &total) || total == 0) {
    return false;
  }
  average = weights / total;  // truncates toward zero
  return true;
}

// How a combination turns a into what a fresh result slot would hold,
// noted by the positions of a's pairs while the keys are walked and carried
// out only when they combine.
class FoldPlan {
 public:
  void clear() {
    assignments_.clear();
    computed_.clear();
    drops_.clear();
    additions_.clear();
  }
  void assign(size_t at, const std::string& value) { assignments_.push_back({at, Source::kValue, &value, 0, 0}); }
  void assign(size_t at, std::string&& value) {
    assignments_.push_back({at, Source::kComputed, nullptr, 0, computed_.size()});
    computed_.push_back(std::move(value));
  }
  void assign(size_t at, int64_t number) { assignments_.push_back({at, Source::kNumber, nullptr, number, 0}); }
  void drop(size_t at) { drops_.push_back(at); }
  // b's pair goes before a's pair at `before` (a.size() for the end).
  void add(size_t before, const SlotMap::value_type& pair) { additions_.push_back({before, &pair}); }

  void carryOut(Slot& a) {
    for (const Assignment& next : assignments_) {
      std::string& value = (a.begin() + static_cast<std::ptrdiff_t>(next.at))->second;
      switch (next.source) {
        case Source::kValue: value = *next.value; break;
        case Source::kNumber: assignInteger(value, next.number); break;
        case Source::kComputed: value = std::move(computed_[next.computed]); break;
      }
    }
    // Both lists are in key order; taken from the back, each change leaves
    // the positions of those still to come where they were.
    auto drop = drops_.rbegin();
    auto addition = additions_.rbegin();
    while (drop != drops_.rend() || addition != additions_.rend()) {
      if (drop != drops_.rend() && (addition == additions_.rend() || *drop >= addition->before)) {
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(*drop++));
      } else {
        const auto at = a.begin() + static_cast<std::ptrdiff_t>(addition->before);
        a.emplace_hint(at, addition->pair->first, addition->pair->second);
        ++addition;
      }
    }
  }

 private:
  enum class Source { kValue, kNumber, kComputed };
  struct Assignment {
    size_t at;
    Source source;
    const std::string* value;  // kValue: the value to copy
    int64_t number;            // kNumber: the number, written as its text
    size_t computed;           // kComputed: the value's place in computed_
  };
  struct Addition {
    size_t before;
    const SlotMap::value_type* pair;
  };
  std::vector<Assignment> assignments_;
  std::vector<std::string> computed_;
  std::vector<size_t> drops_;
  std::vector<Addition> additions_;
};

// Where the combined values go: nowhere (a test), into a result slot (which
// may be a or b), or into a plan for a itself.
struct Target {
  Slot* into = nullptr;
  FoldPlan* plan = nullptr;
};

// combineSlots' steps 2 onwards, with the slots' activity already known.
bool combine(const Slot& a, const Slot& b, Target target, bool checkActivity, int specificityLevel, bool activeA,
             bool activeB, const KeyInfo& table, const KeyInfoEntry* const* rowsOfB = nullptr) {
  // Runs once per slot, level and candidate: the detail traces cost one test.
  const bool traced = TraceOverall::wants(0);
#define COMBINE_DETAIL(message)                                   \
  do {                                                            \
    if (traced) TRACE_AS("Slot", "combineSlots", 0, message);     \
  } while (0)
  COMBINE_DETAIL("specificityLevel = " << specificityLevel);
  if (checkActivity && activeA != activeB) {
    COMBINE_DETAIL("checking activity and active A:" << activeA << " != B:" << activeB << " so return FALSE");
    return false;
  }
  Slot* const result = target.into;
  FoldPlan* const plan = target.plan;
  const bool wanted = result != nullptr || plan != nullptr;  // values are needed, not only the answer
  // A result slot may be a or b, whose pairs the walk reads: its values are
  // gathered first and assigned once the slots are known to combine.
  std::vector<std::pair<std::string, std::string>> resultValues;
  const bool resultTraced = result != nullptr && traced;
  auto traceResult = [&](const std::string& key, const std::string* value) {
    if (value == nullptr) {
      auto it = result->find(key);
      if (it != result->end()) value = &it->second;
    }
    if (value != nullptr) {
      COMBINE_DETAIL("result for key:" << key << " is valueAB:" << *value);
    } else {
      COMBINE_DETAIL("result for key:" << key << " is no value");
    }
  };
  Length lengthA, lengthB;

  auto rowOfB = [&](SlotMap::const_iterator it) {
    return rowsOfB != nullptr ? rowsOfB[it - b.begin()] : table.rowOf(it->first);
  };
  // b's keys that a lacks, each with the position in a it would take: found
  // on the walk over a's keys, handled after it.
  struct LoneKey {
    SlotMap::const_iterator at;
    size_t before;
  };
  thread_local std::vector<LoneKey> loneKeys;
  loneKeys.clear();

  // a's keys, with b's value of each found by walking b alongside (both are
  // in key order).
  std::string computed;  // a value made from both, for the key at hand
  auto bIt = b.begin();
  for (auto aIt = a.begin(); aIt != a.end(); ++aIt) {
    const std::string& key = aIt->first;
    const std::string& valueA = aIt->second;
    const size_t at = static_cast<size_t>(aIt - a.begin());
    // Slots folded together mostly hold the same keys: equality is tested
    // first, the order only where they differ.
    int order = 1;
    while (bIt != b.end()) {
      if (sameText(bIt->first, key)) {
        order = 0;
        break;
      }
      order = compareKeys(bIt->first, key);
      if (order > 0) break;
      loneKeys.push_back({bIt, at});
      ++bIt;
    }
    const bool inB = order == 0;
    const std::string& valueB = inB ? bIt->second : kEmpty;
    ComboKind kind = KeyInfo::comboOf(inB ? rowOfB(bIt) : table.rowOf(key), specificityLevel);
    if (inB) ++bIt;
    COMBINE_DETAIL(comboName(kind) << " key:" << key << " has valueA:" << valueA << ", valueB:" << valueB);
    const std::string* value = nullptr;
    std::optional<int64_t> number;
    switch (kind) {
      case IDENTICAL_MATCH:
        if (!sameText(valueA, valueB)) {
          COMBINE_DETAIL("not IDENTICAL so return FALSE");
          return false;
        }
        value = &valueA;
        break;
      case IGNORE_KEEPFIRST: value = valueA.empty() ? &valueB : &valueA; break;
      case IGNORE_KEEPLAST: value = valueB.empty() ? &valueA : &valueB; break;
      case NUMBER_ADD: {
        // Numbers of up to 18 characters cannot overflow: a test without a
        // result need not read them.
        if (!wanted && valueA.size() <= 18 && valueB.size() <= 18) break;
        int64_t nA = leadingInteger(valueA);
        int64_t nB = leadingInteger(valueB);
        int64_t sum;
        if (__builtin_add_overflow(nA, nB, &sum)) {
          TRACE_AS("Slot", "combineSlots", 3, "Add of numbers " << nA << " + " << nB << " failed");
          return false;
        }
        if (!wanted) break;
        number = sum;
        break;
      }
      case NUMBER_AVERAGE: {
        int64_t wA = 0, wB = 0, average = 0;
        const int64_t durA = lengthA.get(a);
        if (!weightedAverage(durA, lengthB.get(b), leadingInteger(valueA), leadingInteger(valueB), wA, wB, average)) {
          TRACE_AS("Slot", "combineSlots", 3, "Average of numbers " << wA << " + " << wB << " failed");
          return false;
        }
        if (!wanted) break;
        number = average;
        break;
      }
      case STRING_APPEND:
        if (!wanted) break;
        computed = valueA + valueB;
        value = &computed;
        break;
      case DROP:
        if (plan != nullptr) plan->drop(at);
        break;
    }
    // A plan writes a number's text straight into a's value.
    if (number && plan != nullptr) {
      plan->assign(at, *number);
    } else if (number) {
      computed = intToString(*number);
      value = &computed;
    }
    const std::string* produced = value;
    if (value != nullptr && plan != nullptr && value != &valueA) {
      if (value == &computed) {
        plan->assign(at, std::move(computed));
      } else if (!sameText(*value, valueA)) {  // b's equal value would leave a as it is
        plan->assign(at, *value);
      }
    } else if (value != nullptr && result != nullptr) {
      resultValues.emplace_back(key, *value);
      produced = &resultValues.back().second;
    }
    if (resultTraced) traceResult(key, produced);
  }

  for (; bIt != b.end(); ++bIt) loneKeys.push_back({bIt, a.size()});

  // b's keys that a lacks: a lone value is taken over unchanged.
  for (const LoneKey& lone : loneKeys) {
    const std::string& key = lone.at->first;
    const std::string& valueB = lone.at->second;
    ComboKind kind = KeyInfo::comboOf(rowOfB(lone.at), specificityLevel);
    if (kind == IDENTICAL_MATCH) {
      COMBINE_DETAIL("IDENTICAL key:" << key << " has valueA missing, valueB:" << valueB << " so return FALSE");
      return false;
    }
    const std::string* produced = nullptr;
    if (kind == DROP) {
      COMBINE_DETAIL("DROP key:" << key << " has valueA missing, valueB:" << valueB);
    } else {
      COMBINE_DETAIL("combo:" << static_cast<int>(kind) << " key:" << key << " has valueA missing, valueB:" << valueB);
      if (plan != nullptr) {
        plan->add(lone.before, *lone.at);
      } else if (result != nullptr) {
        resultValues.emplace_back(key, valueB);
        produced = &resultValues.back().second;
      }
    }
    if (resultTraced) traceResult(key, produced);
  }
  for (auto& [key, value] : resultValues) (*result)[key] = std::move(value);
  COMBINE_DETAIL("return TRUE");
  return true;
#undef COMBINE_DETAIL
}

}  // namespace

bool Slot::isActive() const { return isActiveUnder(*this, *keyInfo()); }
bool Slot::isActive(const KeyInfo& table, const KeyInfoEntry* const* rows) const {
  return isActiveUnder(*this, table, rows);
}

bool Slot::combineSlots(SlotPtr a, SlotPtr b, SlotPtr ab, bool checkActivity, int specificityLevel) {
  TRACE_FUNCTION("Slot", "combineSlots");
  KeyInfoPtr table = keyInfo();
  bool activeA = isActiveUnder(*a, *table);
  bool activeB = isActiveUnder(*b, *table);
  return combine(*a, *b, Target{ab.get(), nullptr}, checkActivity, specificityLevel, activeA, activeB, *table);
}

bool Slot::foldTogether(Slot& a, const Slot& b, int specificityLevel, bool activeB, bool becomeCombination,
                        const KeyInfo& table, std::optional<bool> activeA, const KeyInfoEntry* const* rowsOfB) {
  // Most slots differ in their first keys: the keys are tested first and the
  // activity only where they agree. a is changed only after both, so the
  // answer is the same; so is an error, which only an activity mismatch
  // would forestall.
  thread_local FoldPlan plan;
  plan.clear();
  bool keysAgree;
  try {
    keysAgree = combine(a, b, Target{nullptr, becomeCombination ? &plan : nullptr}, false, specificityLevel, true,
                        true, table, rowsOfB);
  } catch (...) {
    if ((activeA ? *activeA : isActiveUnder(a, table)) != activeB) return false;
    throw;
  }
  if (!keysAgree || (activeA ? *activeA : isActiveUnder(a, table)) != activeB) return false;
  if (becomeCombination) plan.carryOut(a);
  return true;
}

void Slot::anonymizeIfIdle(const KeyInfo& table) {
  if (isActiveUnder(*this, table)) return;
  int64_t start, finish;
  if (!findStartTime(start) || !findEndTime(finish)) {
    TRACE_AS("Slot", "anonymizeIdle", 3, "inactive slot without StartTime or EndTime left as it is: " << *this);
    return;
  }
  clear();
  setNumber(kStartTime, start);
  setNumber(kEndTime, finish);
  (*this)[kIdle] = "Y";
}

void Slot::anonymizeIdle(SlotList& slots) {
  TRACE_FUNCTION("Slot", "anonymizeIdle");
  KeyInfoPtr table = keyInfo();
  for (const SlotPtr& slot : slots) slot->anonymizeIfIdle(*table);
}
