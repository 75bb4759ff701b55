// The message loop's calls, posting and sending (user32), across threads and
// processes of the shared desktop.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/win/call_time_limit.h"
#include "platform/win/clock.h"
#include "platform/win/local_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/window_text.h"

namespace platform::win {
namespace {

// How often a sender looks again whether a hung window recovered.
constexpr int64_t kHungPollMicros = 10000;

// Noted for tests and scenarios: every message posted to a window of
// another program, simulated or real.
void RecordForeignPost(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Each record holds this process's id, the window's number, the message and both parameters as
  // decimal text. PostMessageA writes it only after a packet went out, or at once for a simulated
  // window, which gets no packet.
  sim::AppendLog("posts.log", {std::to_string(OwnProcessId()), std::to_string(NumberFromHandle(hwnd)),
                               std::to_string(msg), std::to_string(wparam), std::to_string(lparam)});
}

// Fills only the fields that posts and sends share. PostMessageA adds the time and cursor
// position. The receiving process is chosen from the window's pid, not from anything in the
// packet.
Packet PacketFor(PacketKind kind, const sim::Window& w, UINT msg, WPARAM wparam, LPARAM lparam) {
  Packet p;
  p.kind = kind;
  p.hwnd = w.handle;
  p.message = msg;
  p.wparam = wparam;
  p.lparam = lparam;
  return p;
}

// Waits while the window is hung. False (ERROR_TIMEOUT) when the limit
// passes first or waiting is pointless; ERROR_INVALID_WINDOW_HANDLE when the
// window goes away.
bool WaitWhileHung(HWND hwnd, UINT flags, bool limited, UINT timeout_ms) {
  // SMTO_ABORTIFHUNG gives up at once. A limited wait on a clock that stands still during calls
  // could never reach its deadline, so it fails at once as well.
  if (flags & SMTO_ABORTIFHUNG || (limited && !ClockMovesDuringCalls())) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // The deadline is on the platform clock: a 500 ms timeout puts it 500000 microseconds after the
  // current elapsed time.
  const int64_t deadline = clock::ElapsedMicros() + static_cast<int64_t>(timeout_ms) * 1000;
  for (;;) {
    // A fresh snapshot on each pass sees another party clear the hung flag or close the window.
    auto s = sim::Snapshot();
    const sim::Window* w = s->FindWindow(NumberFromHandle(hwnd));
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    if (!w->hung) return true;
    if (limited) {
      int64_t left = deadline - clock::ElapsedMicros();
      if (left <= 0) {
        SetLastError(ERROR_TIMEOUT);
        return false;
      }
      // Sleeps the poll interval, or less when the deadline is nearer: with 3000 µs left it sleeps
      // 3000, not 10000.
      clock::SleepMicros(std::min(left, kHungPollMicros));
    } else {
      // Recovery comes from another party changing the desktop, not from
      // the clock, so this waits in real time.
      std::this_thread::sleep_for(std::chrono::microseconds(kHungPollMicros));
    }
  }
}

// Sends a message and leaves the answer in *result, which stays zero unless some procedure or text
// lookup answers. A hung window is waited out, and then the whole lookup starts over from the top.
bool Send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, bool limited,
          UINT timeout_ms, LRESULT* result) {
  *result = 0;
  if (auto local = FindLocalWindow(hwnd)) {
    if (local->tid == OwnThreadId()) {
      *result = local->proc(hwnd, msg, wparam, lparam);
      return true;
    }
    // A window on another thread of this process only gets the message queued; nobody waits, so
    // *result stays 0.
    return SendToThread(local->tid, hwnd, msg, wparam, lparam);
  }
  {
    // The block ends this snapshot's life before the wait below, which takes fresh snapshots of
    // its own.
    auto s = sim::Snapshot();
    const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
    if (w == nullptr) return false;
    if (!w->hung) {
      // Text messages are answered from the desktop's record of the window's text, for real and
      // simulated windows alike, without reaching the owning process.
      if (IsTextMessage(msg)) {
        *result = AnswerTextMessage(AnsweredText(*w), msg, wparam, lparam);
        return true;
      }
      // A simulated window has no process to run a procedure, so the send counts as done with
      // result 0.
      if (w->simulated) return true;
      return SendPacket(static_cast<pid_t>(w->pid), PacketFor(PacketKind::kSend, *w, msg, wparam, lparam));
    }
  }
  if (!WaitWhileHung(hwnd, flags, limited, timeout_ms)) return false;
  // Starting over looks the window up again: it may be gone, or hung again, and then the wait
  // repeats.
  return Send(hwnd, msg, wparam, lparam, flags, limited, timeout_ms, result);
}

}  // namespace
}  // namespace platform::win

using platform::win::HandleFromNumber;
using platform::win::NumberFromHandle;

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter) {
  using namespace platform::win;
  // (HWND)-1 asks for thread messages only, so it skips the window check that other non-null
  // handles get.
  const HWND thread_only = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  if (msg == nullptr || (hwnd != nullptr && hwnd != thread_only && !FindLocalWindow(hwnd))) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  EnsureQueue();
  // With waiting on, a message is always given, so the result is not looked at. WM_QUIT gives 0
  // and any other message gives 1, while -1 is kept for bad arguments.
  NextMessage(msg, hwnd, min_filter, max_filter, true, true);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter, UINT remove) {
  using namespace platform::win;
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  EnsureQueue();
  // Never waits. Only the PM_REMOVE bit decides whether the message leaves the queue.
  return NextMessage(msg, hwnd, min_filter, max_filter, (remove & PM_REMOVE) != 0, false);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }  // no key messages to translate

LRESULT DispatchMessageA(const MSG* msg) {
  using namespace platform::win;
  // Thread messages carry no window, so there is no procedure to call; they give 0.
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  auto local = FindLocalWindow(msg->hwnd);
  if (!local) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return local->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace platform::win;
  // A null window posts to the calling thread's own queue.
  if (hwnd == nullptr) return PostToThread(OwnThreadId(), nullptr, msg, wparam, lparam);
  if (auto local = FindLocalWindow(hwnd)) return PostToThread(local->tid, hwnd, msg, wparam, lparam);
  auto s = sim::Snapshot();
  const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
  if (w == nullptr) return FALSE;
  // Real programs get the post as a packet stamped with the message time and the desktop cursor.
  // Simulated windows get only the log record.
  if (!w->simulated) {
    Packet p = PacketFor(PacketKind::kPost, *w, msg, wparam, lparam);
    p.time = MessageTime();
    p.x = s->cursor.x;
    p.y = s->cursor.y;
    if (!SendPacket(static_cast<pid_t>(w->pid), p)) return FALSE;
  }
  RecordForeignPost(hwnd, msg, wparam, lparam);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
  return platform::win::PostToThread(thread_id, nullptr, msg, wparam, lparam);
}

void PostQuitMessage(int exit_code) { platform::win::QuitThread(exit_code); }

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // No limit: a hung window is waited for in real time until it recovers or goes away. Any failure
  // shows only as a result of 0.
  platform::win::Send(hwnd, msg, wparam, lparam, SMTO_NORMAL, false, 0, &result);
  return result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout_ms, PDWORD_PTR result) {
  LRESULT r = 0;
  // Limited: returns 0 with the last error set when the window is gone, the hung wait times out,
  // or the packet cannot be sent. *result is filled in either way.
  bool ok = platform::win::Send(hwnd, msg, wparam, lparam, flags, true, timeout_ms, &r);
  if (result != nullptr) *result = static_cast<DWORD_PTR>(r);
  return ok ? 1 : 0;
}
