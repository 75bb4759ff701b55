#include "addin/worklog/mark_layout.h"

#include <algorithm>

namespace {

// Lines that one shift takes from what the clock read to their moments:
// the lines between two set-backs.
struct Stretch {
  int32_t shift;
  int32_t first_start;  // what the clock read at its first line's start
  int32_t last_end;     // the latest it read at a line's end
  bool holds = false;   // whether one of its lines ran while the clock read the mark's reading
};

}  // namespace

int32_t MarkInLayout(const std::vector<LineTimes>& lines, std::optional<platform::locale::ClockChange> change,
                     int32_t mark, std::optional<int32_t> clock) {
  DayClock day_clock(change);
  const int32_t reading = clock.value_or(mark);
  std::vector<Stretch> stretches;
  for (const LineTimes& line : lines) {
    const int32_t moment = day_clock.Moment(line.start, line.end);
    const int32_t read = day_clock.LastClock();
    if (moment == mark && (!clock || read == *clock)) return mark;
    const int32_t shift = moment - read;
    const int32_t first_read = read - (line.end - line.start);
    if (stretches.empty() || stretches.back().shift != shift) {
      stretches.push_back({shift, first_read, read});
    } else {
      stretches.back().last_end = std::max(stretches.back().last_end, read);
    }
    stretches.back().holds = stretches.back().holds || (first_read <= reading && reading <= read);
  }
  if (stretches.empty()) return mark;
  const Stretch* holding = &stretches.back();
  if (clock) {
    const auto later = std::find_if(stretches.rbegin(), stretches.rend(),
                                    [&](const Stretch& s) { return s.first_start <= reading; });
    if (later != stretches.rend()) holding = &*later;
    // No line of it ran at that reading: the file no longer holds the
    // mark's line (cut inside it), and the stretch's readings leap over it
    // (summer time's hour moved on): placed there, the mark would fall
    // behind lines it has passed.
    if (!holding->holds) return mark;
  } else {
    const auto reaching = std::find_if(stretches.begin(), stretches.end(),
                                       [&](const Stretch& s) { return s.last_end >= reading; });
    if (reaching != stretches.end()) holding = &*reaching;
  }
  return reading + holding->shift;
}
