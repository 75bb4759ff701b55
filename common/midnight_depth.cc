/*
 * Finds how far the clock ran into a day by reading slot files line by line, taking only StartTime
 * and EndTime from each line through a visitor instead of building slots. readStay walks the next
 * day's slots until the first one that shows the clock back at midnight. The public functions
 * either return its latest end, or first check that the next day began after 0 before returning
 * it. latestEndOf instead takes the latest end of the whole file.
 */
#include "common/midnight_depth.h"

#include <algorithm>
#include <fstream>
#include <string_view>

#include "common/line_reader.h"
#include "common/slot_line.h"
#include "common/utils.h"
#include "platform/win/readable_file.h"

TV_VERSION_RECORD(midnight_depth_cc)

namespace {

constexpr int64_t kDayEnd = 86400;

// Picks a line's two times without building a slot.
class TimesOfLine : public SlotLineVisitor {
 public:
  void pair(std::string_view key, std::string_view value) override {
    if (key == "StartTime") start_ = leadingInteger(value);
    if (key == "EndTime") end_ = leadingInteger(value);
  }
  // Both times, within the day and in order.
  bool usable() const { return start_ && end_ && *start_ >= 0 && *start_ <= *end_ && *end_ <= kDayEnd; }
  int64_t start() const { return *start_; }
  int64_t end() const { return *end_; }

 private:
  std::optional<int64_t> start_;
  std::optional<int64_t> end_;
};

// The next day's slots up to the clock's return to midnight.
struct NextDayStay {
  std::optional<int64_t> latestEnd;  // none without a usable slot
  int64_t firstStart = 0;
  bool backAtMidnight = false;  // the slot the clock came back with starts at 0
};

NextDayStay readStay(std::istream& nextDaySlots) {
  NextDayStay stay;
  std::optional<int64_t> endBefore;
  bool cameBack = false;
  forEachLine(nextDaySlots, false, [&](std::string_view line) {
    if (cameBack) return;
    TimesOfLine times;
    visitSlotLine(line, times);
    if (!times.usable()) return;
    // A slot starting before the previous usable slot's end, or a zero-length slot at 0, marks the
    // return; the first usable slot never does, since endBefore is still empty. Example: slots
    // 0-40, 40-100, 30-60 stop at the third, with latestEnd 100 and backAtMidnight false.
    cameBack = endBefore && (times.start() < *endBefore || (times.start() == 0 && times.end() == 0));
    if (cameBack) {
      stay.backAtMidnight = times.start() == 0;
      return;
    }
    if (!endBefore) stay.firstStart = times.start();
    endBefore = times.end();
    stay.latestEnd = std::max(stay.latestEnd.value_or(0), times.end());
  });
  return stay;
}

// Opens a slot file to read; false when it is absent or cannot be read.
bool openSlots(std::ifstream& stream, const std::string& name) {
  std::string why;
  return platform::win::OpenReadStream(stream, name, &why);
}

}  // namespace

std::optional<int64_t> depthPastMidnight(std::istream& nextDaySlots) { return readStay(nextDaySlots).latestEnd; }

std::optional<int64_t> depthPastMidnightOf(const std::string& nextDaySlotFile) {
  std::ifstream stream;
  if (!openSlots(stream, nextDaySlotFile)) return std::nullopt;
  return depthPastMidnight(stream);
}

std::optional<int64_t> depthPastUnseenMidnight(std::istream& nextDaySlots, bool clockStillBack) {
  const NextDayStay stay = readStay(nextDaySlots);
  // A first start of 0 means a slot reached over midnight, which depthPastMidnight covers (a file
  // with no usable slot also leaves it 0). Without a slot at 0 again or the clock still back, no
  // set-back is shown.
  if (stay.firstStart == 0 || !(stay.backAtMidnight || clockStillBack)) return std::nullopt;
  return stay.latestEnd;
}

std::optional<int64_t> depthPastUnseenMidnightOf(const std::string& nextDaySlotFile, bool clockStillBack) {
  std::ifstream stream;
  if (!openSlots(stream, nextDaySlotFile)) return std::nullopt;
  return depthPastUnseenMidnight(stream, clockStillBack);
}

std::optional<int64_t> latestEndOf(const std::string& slotFile) {
  std::ifstream stream;
  if (!openSlots(stream, slotFile)) return std::nullopt;
  std::optional<int64_t> latest;
  forEachLine(stream, false, [&latest](std::string_view line) {
    TimesOfLine times;
    visitSlotLine(line, times);
    if (times.usable()) latest = std::max(latest.value_or(0), times.end());
  });
  return latest;
}
