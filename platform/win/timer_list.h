// The timers of one thread, driven by the platform clock. A timer that came
// due stays signalled until its WM_TIMER is retrieved, and is signalled once
// however many periods passed meanwhile (WM_TIMER is coalesced); then it is
// due again one period after its last due time that has passed.
// Not thread-safe: the owning queue's lock guards it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/win32_user.h"

namespace platform::win {

class TimerList {
 public:
  // Starts or restarts the timer (hwnd, id), first due at now + period.
  void Set(HWND hwnd, UINT_PTR id, int64_t period_micros, int64_t now_micros);
  bool Kill(HWND hwnd, UINT_PTR id);
  void KillWindows(const std::vector<uint32_t>& handles);
  bool empty() const { return timers_.empty(); }

  // The first timer due at `now` that passes `accept`, as a WM_TIMER for
  // it; with `remove` the timer moves on to its next due time.
  template <typename Accept>
  std::optional<MSG> TakeDue(int64_t now_micros, bool remove, Accept accept);

  // The earliest due time, or nullopt without timers.
  std::optional<int64_t> NextDue() const;

 private:
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    int64_t period;
    int64_t due;
  };
  std::vector<Timer> timers_;
};

template <typename Accept>
std::optional<MSG> TimerList::TakeDue(int64_t now, bool remove, Accept accept) {
  for (Timer& t : timers_) {
    if (t.due > now) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, 0, 0, {0, 0}};
    if (!accept(m)) continue;
    if (remove) {
      // Skip the periods that passed unseen: one WM_TIMER stands for them.
      int64_t missed = (now - t.due) / t.period;
      t.due += (missed + 1) * t.period;
    }
    return m;
  }
  return std::nullopt;
}

}  // namespace platform::win
