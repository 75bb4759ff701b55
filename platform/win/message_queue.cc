#include "platform/win/message_queue.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win/clock.h"
#include "platform/win/local_windows.h"
#include "platform/win/sim/input.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/system_root.h"
#include "platform/win/timer_list.h"

namespace platform::win {
namespace {

// Windows' limit of posted messages waiting in one queue.
constexpr size_t kMaxPosted = 10000;
// Longest single wait; the loop then looks again.
constexpr int64_t kMaxWaitMicros = 3600LL * 1000000;

struct SentItem {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<SentItem> sent;
  bool quit = false;
  int quit_code = 0;
  TimerList timers;
};

struct Queues {
  std::mutex mu;
  std::condition_variable cv;
  std::map<DWORD, ThreadQueue> by_tid;
  int64_t idle_published = -1;
};

// Never destroyed: the message reader thread may use it during exit.
Queues& queues() {
  static Queues& q = *new Queues;
  return q;
}

bool Passes(const MSG& m, HWND filter, UINT min_filter, UINT max_filter) {
  const HWND thread_only = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  if (filter == thread_only) {
    if (m.hwnd != nullptr) return false;
  } else if (filter != nullptr && m.hwnd != filter) {
    return false;
  }
  if (min_filter == 0 && max_filter == 0) return true;
  return m.message >= min_filter && m.message <= max_filter;
}

MSG MakeMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return MSG{hwnd, msg, wparam, lparam, MessageTime(), sim::Snapshot()->cursor};
}

// Under a manual or file clock, tells whoever moves the clock (the scenario
// player) that this process has handled everything up to the elapsed time
// `now`: it writes desktop/proc/<pid>.idle. Elapsed time, not the time of
// day, since it goes on through a set-back of the clock. Real and scaled
// clocks need no such handshake.
void PublishIdle(Queues& q, int64_t now) {
  auto mode = clock::CurrentMode();
  if (mode != clock::Mode::kManual && mode != clock::Mode::kFile) return;
  if (now <= q.idle_published) return;
  q.idle_published = now;
  if (!sim::MakeDesktopSubfolder("proc")) return;  // refused: told there, and nothing written in it
  const std::string path = ProcessFile(::getpid(), ".idle");
  clock::WriteClockFile(path, now);
}

// The queue of thread `tid`, or nullptr with ERROR_INVALID_THREAD_ID.
// REQUIRES q.mu held.
ThreadQueue* QueueOf(Queues& q, DWORD tid) {
  auto it = q.by_tid.find(tid);
  if (it != q.by_tid.end()) return &it->second;
  SetLastError(ERROR_INVALID_THREAD_ID);
  return nullptr;
}

void RunSent(const SentItem& item) {
  auto local = FindLocalWindow(item.hwnd);
  if (local && local->proc != nullptr) local->proc(item.hwnd, item.msg, item.wparam, item.lparam);
}

}  // namespace

DWORD MessageTime() { return static_cast<DWORD>(clock::NowMicros() / 1000); }

void EnsureQueue() {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  q.by_tid[OwnThreadId()];
}

bool PostToThread(DWORD tid, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  MSG m = MakeMessage(hwnd, msg, wparam, lparam);
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  ThreadQueue* tq = QueueOf(q, tid);
  if (tq == nullptr) return false;
  if (tq->posted.size() >= kMaxPosted) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  tq->posted.push_back(m);
  q.cv.notify_all();
  return true;
}

bool SendToThread(DWORD tid, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  ThreadQueue* tq = QueueOf(q, tid);
  if (tq == nullptr) return false;
  tq->sent.push_back(SentItem{hwnd, msg, wparam, lparam});
  q.cv.notify_all();
  return true;
}

void QuitThread(int exit_code) {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  ThreadQueue& tq = q.by_tid[OwnThreadId()];
  tq.quit = true;
  tq.quit_code = exit_code;
  q.cv.notify_all();
}

bool NextMessage(MSG* out, HWND filter, UINT min_filter, UINT max_filter, bool remove, bool wait) {
  Queues& q = queues();
  const DWORD tid = OwnThreadId();
  auto passes = [&](const MSG& m) { return Passes(m, filter, min_filter, max_filter); };
  for (;;) {
    // The clock first, then the socket: input sent before a clock step is
    // then seen before that step's timers. Timers run on elapsed time.
    const int64_t now = clock::ElapsedMicros();
    DrainChannel();
    std::unique_lock<std::mutex> lock(q.mu);
    ThreadQueue& tq = q.by_tid[tid];
    if (!tq.sent.empty()) {
      SentItem item = tq.sent.front();
      tq.sent.pop_front();
      lock.unlock();
      RunSent(item);
      continue;
    }
    for (auto it = tq.posted.begin(); it != tq.posted.end(); ++it) {
      if (!passes(*it)) continue;
      *out = *it;
      if (remove) tq.posted.erase(it);
      return true;
    }
    if (tq.quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(tq.quit_code), 0, MessageTime(), {0, 0}};
      if (remove) tq.quit = false;
      return true;
    }
    if (auto due = tq.timers.TakeDue(now, remove, passes)) {
      *out = *due;
      out->time = MessageTime();
      out->pt = sim::Snapshot()->cursor;
      return true;
    }
    if (!wait) return false;
    PublishIdle(q, now);
    int64_t deadline = tq.timers.NextDue().value_or(now + kMaxWaitMicros);
    auto mode = clock::CurrentMode();
    // Under a manual or file clock any step of the clock ends the wait, so
    // the idle report follows the clock.
    if (mode == clock::Mode::kManual || mode == clock::Mode::kFile) deadline = std::min(deadline, now + 1);
    clock::WaitUntil(lock, q.cv, deadline, [&] {
      if (!tq.sent.empty() || tq.quit) return true;
      for (const MSG& m : tq.posted) {
        if (passes(m)) return true;
      }
      return false;
    });
  }
}

bool SetQueueTimer(DWORD tid, HWND hwnd, UINT_PTR id, int64_t period_micros) {
  const int64_t now = clock::ElapsedMicros();
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  q.by_tid[tid].timers.Set(hwnd, id, period_micros, now);
  q.cv.notify_all();
  return true;
}

bool KillQueueTimer(HWND hwnd, UINT_PTR id) {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  for (auto& [tid, tq] : q.by_tid) {
    if (tq.timers.Kill(hwnd, id)) return true;
  }
  return false;
}

void KillWindowTimers(const std::vector<uint32_t>& handles) {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  for (auto& [tid, tq] : q.by_tid) tq.timers.KillWindows(handles);
}

void RoutePacket(const Packet& p) {
  HWND hwnd = HandleFromNumber<HWND>(p.hwnd);
  if (p.kind == PacketKind::kInput) {
    sim::DeliverInputLocally(sim::InputEvent{static_cast<sim::InputKind>(p.message), p.count});
    return;
  }
  DWORD tid = p.tid;
  if (hwnd != nullptr) {
    auto local = FindLocalWindow(hwnd);
    if (!local) return;  // destroyed meanwhile
    tid = local->tid;
  }
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  auto it = q.by_tid.find(tid);
  if (it == q.by_tid.end()) return;
  if (p.kind == PacketKind::kSend) {
    it->second.sent.push_back(SentItem{hwnd, p.message, p.wparam, static_cast<LPARAM>(p.lparam)});
  } else if (it->second.posted.size() < kMaxPosted) {
    it->second.posted.push_back(MSG{hwnd, p.message, p.wparam, static_cast<LPARAM>(p.lparam), p.time, {p.x, p.y}});
  }
  q.cv.notify_all();
}

void ResetQueues() {
  Queues& q = queues();
  std::lock_guard<std::mutex> g(q.mu);
  q.by_tid.clear();
  q.idle_published = -1;
}

}  // namespace platform::win
