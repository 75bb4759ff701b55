#include "addin/worklog/day_clock.h"

#include <algorithm>

DayClock::DayClock(std::optional<platform::locale::ClockChange> change) {
  if (change && change->shift < 0) {
    at_ = change->at;
    back_ = -change->shift;
  }
}

int32_t DayClock::Moment(int32_t start, int32_t end) {
  if (back_ != 0 && !changed_) {
    const int32_t repeated_from = at_ - back_;
    changed_ = end > at_ || (last_ > repeated_from && end > repeated_from && end < last_);
  }
  last_ = end;
  const int32_t moment = changed_ ? end + back_ : end;
  // A line of no length still comes after the lines before it: at their
  // moment it would count as imported with them.
  if (moment + set_back_ < last_moment_) set_back_ = last_moment_ + std::max(end - start, 1) - moment;
  last_moment_ = moment + set_back_;
  last_clock_ = moment;
  return last_moment_;
}

int32_t DayClock::MomentOf(int32_t end) const { return back_ != 0 && end > at_ ? end + back_ : end; }

bool DayClock::ShownTwice(int32_t end) const { return back_ != 0 && end > at_ - back_ && end <= at_; }

int32_t DayClock::MomentOfTimeOfDay(int32_t mark, int32_t first_pass_end) const {
  if (ShownTwice(mark)) return mark <= first_pass_end ? mark : mark + back_;
  return MomentOf(mark);
}
