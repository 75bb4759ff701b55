/*
 * Implements the slot's time accessors and clipping on its key-value map, reading each time by its
 * leading integer. It also keeps the process-wide current key table in an atomic shared pointer
 * that setKeyFile replaces and keyInfo hands out. A table is built fully before it is stored, so a
 * failing key file leaves the previous one current. A reader that took a reference keeps its table
 * alive after a replacement.
 */
#include "common/slot.h"

#include <atomic>
#include <cstdio>

#include "common/message_error.h"
#include "common/trace.h"
#include "common/utils.h"

TV_VERSION_RECORD(slot_cc)

namespace {

const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";
const std::string kDuration = "Duration";

std::atomic<KeyInfoPtr> currentKeyInfo;

bool findTime(const Slot& slot, const std::string& key, int64_t& time) {
  auto it = slot.find(key);
  if (it == slot.end()) return false;
  time = leadingInteger(it->second);
  return true;
}

}  // namespace

void Slot::setNumber(const std::string& key, int64_t n) { assignInteger((*this)[key], n); }

void Slot::setHexNumber(const std::string& key, int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(n));
  (*this)[key] = text;
}

bool Slot::findStartTime(int64_t& time) const { return findTime(*this, kStartTime, time); }
bool Slot::findEndTime(int64_t& time) const { return findTime(*this, kEndTime, time); }

int64_t Slot::getStartTime() const {
  int64_t time;
  if (!findStartTime(time)) throw MessageError("Failed to find StartTime for slot");
  return time;
}

int64_t Slot::getEndTime() const {
  int64_t time;
  if (!findEndTime(time)) throw MessageError("Failed to find EndTime for slot");
  return time;
}

int64_t Slot::getDuration() const {
  auto it = find(kDuration);
  if (it != end()) return leadingInteger(it->second);
  int64_t start = getStartTime();
  int64_t duration = getEndTime() - start;
  return duration < 0 ? 0 : duration;
}

void Slot::clip(int64_t from, int64_t to) {
  // Runs for every slot of every granule: each time is looked up once and
  // rewritten in place.
  int64_t duration = 0;
  const auto startIt = find(kStartTime);
  const auto endIt = find(kEndTime);
  if (startIt != end() && endIt != end()) {
    int64_t start = leadingInteger(startIt->second);
    int64_t finish = leadingInteger(endIt->second);
    // Start is clamped into [from, to] but finish is only capped at to, so a slot ending before
    // from gets a negative duration: slot 10-20 clipped to [30, 60) gives start 30, finish 20,
    // Duration -10.
    if (start < from) start = from;
    if (start >= to) start = to;
    if (finish > to) finish = to;
    duration = finish - start;
    assignInteger(startIt->second, from);
    assignInteger(endIt->second, to);
  } else {
    setNumber(kStartTime, from);
    setNumber(kEndTime, to);
  }
  setNumber(kDuration, duration);
}

bool laterFirst(const Slot& a, const Slot& b) {
  int64_t startA = a.getStartTime();
  int64_t startB = b.getStartTime();
  // Equal starts put the longer slot first; either StartTime lookup raises for a slot lacking the
  // key.
  if (startA != startB) return startA > startB;
  return a.getDuration() > b.getDuration();
}

void Slot::setKeyFile(const std::optional<std::string>& keyFile) {
  TRACE_FUNCTION("Slot", "setKeyFile");
  KeyInfoPtr table;
  if (keyFile) {
    TRACE(2, "get key data from " << *keyFile);
    table = std::make_shared<const KeyInfo>(*keyFile);
  } else {
    TRACE(2, "use default key data");
    table = std::make_shared<const KeyInfo>();
  }
  // Readers hold their own reference, so the previous table lives until the
  // last operation using it ends.
  currentKeyInfo.store(table);
}

KeyInfoPtr Slot::keyInfo() {
  KeyInfoPtr table = currentKeyInfo.load();
  if (table) return table;
  KeyInfoPtr builtIn = std::make_shared<const KeyInfo>();
  // Several threads may find no table at once; only the first store succeeds, and every caller
  // returns whatever table ended up current, so all of them share one built-in table.
  currentKeyInfo.compare_exchange_strong(table, builtIn);
  return currentKeyInfo.load();
}

bool isInternalOnlyKey(const std::string& key) { return Slot::keyInfo()->isInternalOnly(key); }
