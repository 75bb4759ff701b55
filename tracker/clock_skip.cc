#include "tracker/clock_skip.h"

#include "common/utils.h"

TV_VERSION_RECORD(clock_skip_cc)

namespace tracker {
namespace {

bool localClockChanged(int64_t start, int64_t end) {
  return dateOf(start) == dateOf(end) && secondsSinceMidnight(end) - secondsSinceMidnight(start) != end - start;
}

}  // namespace

bool localClockSkipped(int64_t start, int64_t end) {
  return dateOf(start) == dateOf(end) && secondsSinceMidnight(end) - secondsSinceMidnight(start) > end - start;
}

bool localClockWentBack(int64_t start, int64_t end) {
  return dateOf(start) == dateOf(end) && secondsSinceMidnight(end) - secondsSinceMidnight(start) < end - start;
}

int64_t secondsBeforeLocalChange(int64_t start, int64_t end) {
  // The change lies after `before` and at or before `after`.
  int64_t before = start;
  int64_t after = end;
  while (after - before > 1) {
    const int64_t middle = before + (after - before) / 2;
    if (localClockChanged(start, middle)) {
      after = middle;
    } else {
      before = middle;
    }
  }
  return after - start;
}

}  // namespace tracker
