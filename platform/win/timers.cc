// SetTimer and KillTimer, and the timer list each thread queue keeps.
#include <algorithm>
#include <atomic>

#include "platform/win/local_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/timer_list.h"

namespace platform::win {

// Killing first keeps at most one timer per (hwnd, id), so setting it again restarts it at now +
// period.
void TimerList::Set(HWND hwnd, UINT_PTR id, int64_t period, int64_t now) {
  Kill(hwnd, id);
  timers_.push_back(Timer{hwnd, id, period, now + period});
}

bool TimerList::Kill(HWND hwnd, UINT_PTR id) {
  // std::erase_if returns the number of timers removed, so the result is true only when a matching
  // timer existed.
  return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void TimerList::KillWindows(const std::vector<uint32_t>& handles) {
  std::erase_if(timers_, [&](const Timer& t) {
    // Thread timers have a null hwnd and are never removed by a window kill.
    return t.hwnd != nullptr &&
           std::find(handles.begin(), handles.end(), NumberFromHandle(t.hwnd)) != handles.end();
  });
}

std::optional<int64_t> TimerList::NextDue() const {
  std::optional<int64_t> next;
  for (const Timer& t : timers_) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

}  // namespace platform::win

namespace {
// Windows' floor for timer periods (USER_TIMER_MINIMUM).
constexpr UINT kMinimumElapseMs = 10;
}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  using namespace platform::win;
  // Only message timers are supported; a callback is refused.
  if (proc != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD tid = OwnThreadId();
  if (hwnd != nullptr) {
    auto local = FindLocalWindow(hwnd);
    if (!local) {
      // A window that exists but is not found by FindLocalWindow is refused with access denied
      // rather than as an invalid handle.
      SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // A window timer goes to the queue of the thread that owns the window, not the caller's.
    tid = local->tid;
  } else {
    // A thread timer: a fresh id that no other thread timer of ours uses.
    static std::atomic<UINT_PTR> next_thread_timer{0x7FF0};
    // Thread timers ignore the caller's id and take the next one from 0x7FF1 upward.
    id = ++next_thread_timer;
    EnsureQueue();
  }
  // Periods below the floor are raised: an elapse of 0 or 5 gives 10000 microseconds.
  int64_t period = static_cast<int64_t>(std::max(elapse_ms, kMinimumElapseMs)) * 1000;
  if (!SetQueueTimer(tid, hwnd, id, period)) return 0;
  // A window timer set with id 0 reports 1 so that the result is nonzero; every other call returns
  // the id used.
  return hwnd != nullptr && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (platform::win::KillQueueTimer(hwnd, id)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
