// The order in time of a day's granule lines. Their times are seconds after
// local midnight; where the clock went back an hour (summer time ending),
// the lines of the hour shown twice come after those of its first pass,
// with earlier times of day. Each line is given its moment: its end, moved
// on by the hour from the clock's change on. The moments of a file's lines
// grow with the time they were written, and the import's marks are moments.
// A day without the change back has moments equal to the times of day (an
// hour skipped forward leaves them in order as they are).
//
// The user may set the clock back too, by any amount: the tracker then
// writes the lines sampled after it, with earlier times, after the others.
// A line whose moment would go back starts such a stretch: from it on the
// moments are moved on so that the line begins where the lines before it
// ended. Times of day would put those lines behind what was imported
// already, and they were never imported. The stretch moves by its first
// line's own length, not by the granule setting: the setting may change
// between two imports of the same lines, and both must give them the same
// moments.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/locale/clock_change.h"

// A granule line's start and end, in seconds after local midnight.
struct LineTimes {
  int32_t start;
  int32_t end;
};

class DayClock {
 public:
  explicit DayClock(std::optional<platform::locale::ClockChange> change = std::nullopt);

  // The moment of the next line of the file, read in order, that runs from
  // `start` to `end`. A line past the hour shown twice, or one going back
  // into that hour from within it, is after the change; a line going back
  // otherwise follows the clock set back.
  int32_t Moment(int32_t start, int32_t end);
  // What the clock read at the end of the line Moment was given last: its
  // end with summer time's hour placed, not moved on past a clock set back.
  // A day written in granules of another size moves the lines after a
  // set-back otherwise, or not at all where that size folds the set-back
  // into a granule; the clock reads the same.
  int32_t LastClock() const { return last_clock_; }
  // The moment of a time of the day read on its own (an activity's end):
  // within the hour shown twice, its first pass.
  int32_t MomentOf(int32_t end) const;
  // Whether a time of the day falls in the hour shown twice, which a time
  // alone leaves open.
  bool ShownTwice(int32_t end) const;
  // The moment of a mark kept as a time of the day, as the bookkeeping held
  // marks before they were moments; `first_pass_end` is the latest end of
  // the day's lines before the clock went back (-1 without any). Lines were
  // taken in file order, each only when it ended after the mark, so a mark
  // in the hour shown twice was reached in its second pass exactly when it
  // lies beyond the first pass's last end.
  int32_t MomentOfTimeOfDay(int32_t mark, int32_t first_pass_end) const;

 private:
  // The second the clock went back at, and by how many seconds; 0 without.
  int32_t at_ = 0;
  int32_t back_ = 0;
  bool changed_ = false;
  int32_t last_ = -1;
  // How far the stretches after the clock was set back are moved on, and
  // the last moment given.
  int32_t set_back_ = 0;
  int32_t last_moment_ = -1;
  int32_t last_clock_ = -1;
};
