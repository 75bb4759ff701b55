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

}  // namespace

std::optional<int64_t> depthPastMidnight(std::istream& nextDaySlots) {
  std::optional<int64_t> latestEnd;
  std::optional<int64_t> endBefore;
  bool cameBack = false;
  forEachLine(nextDaySlots, false, [&](std::string_view line) {
    if (cameBack) return;
    TimesOfLine times;
    visitSlotLine(line, times);
    if (!times.usable()) return;
    cameBack = endBefore && (times.start() < *endBefore || (times.start() == 0 && times.end() == 0));
    if (cameBack) return;
    endBefore = times.end();
    latestEnd = std::max(latestEnd.value_or(0), times.end());
  });
  return latestEnd;
}

std::optional<int64_t> depthPastMidnightOf(const std::string& nextDaySlotFile) {
  std::ifstream stream;
  std::string why;
  if (!platform::win::OpenReadStream(stream, nextDaySlotFile, &why)) return std::nullopt;
  return depthPastMidnight(stream);
}
