#include "addin/worklog/day_clock.h"

DayClock::DayClock(std::optional<platform::locale::ClockChange> change, int32_t granule) : granule_(granule) {
  if (change && change->shift < 0) {
    at_ = change->at;
    back_ = -change->shift;
  }
}

int32_t DayClock::Moment(int32_t end) {
  if (back_ != 0 && !changed_) {
    const int32_t repeated_from = at_ - back_;
    changed_ = end > at_ || (last_ > repeated_from && end > repeated_from && end < last_);
  }
  last_ = end;
  const int32_t moment = changed_ ? end + back_ : end;
  if (moment + set_back_ < last_moment_) set_back_ = last_moment_ + granule_ - moment;
  last_moment_ = moment + set_back_;
  return last_moment_;
}

int32_t DayClock::MomentOf(int32_t end) const { return back_ != 0 && end > at_ ? end + back_ : end; }

bool DayClock::ShownTwice(int32_t end) const { return back_ != 0 && end > at_ - back_ && end <= at_; }

int32_t DayClock::MomentOfTimeOfDay(int32_t mark, int32_t first_pass_end) const {
  if (ShownTwice(mark)) return mark <= first_pass_end ? mark : mark + back_;
  return MomentOf(mark);
}
