// The message queues of this process's threads: posted messages, messages
// for window procedures sent from other threads or processes, the quit
// flag and the thread's timers, and the wait for the next of them.
// Thread-safe.
#pragma once

#include <vector>

#include "platform/win/process_channel.h"
#include "platform/win/win32_user.h"

namespace platform::win {

// Makes the calling thread's queue; Get/PeekMessage, CreateWindowEx and
// SetTimer do.
void EnsureQueue();

// Files a posted message in thread `tid`'s queue. False with the last error:
// ERROR_INVALID_THREAD_ID (no such queue), ERROR_NOT_ENOUGH_QUOTA (10000
// messages wait already).
bool PostToThread(DWORD tid, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Files a message for a window procedure, run by thread `tid` in its next
// Get/PeekMessage; nobody waits for the result.
bool SendToThread(DWORD tid, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void QuitThread(int exit_code);

// The core of Get/PeekMessage: runs sent messages, then gives the first
// posted message that passes the filter, WM_QUIT, or a due WM_TIMER. With
// `wait`, blocks until there is one. Returns whether a message was given.
bool NextMessage(MSG* msg, HWND filter, UINT min_filter, UINT max_filter, bool remove, bool wait);

// Timers of the thread that owns `hwnd` (the calling thread for NULL).
bool SetQueueTimer(DWORD tid, HWND hwnd, UINT_PTR id, int64_t period_micros);
bool KillQueueTimer(HWND hwnd, UINT_PTR id);
void KillWindowTimers(const std::vector<uint32_t>& handles);

// Routes a packet from another process (the channel's handler).
void RoutePacket(const Packet& packet);

// A message time: milliseconds of the platform clock, truncated to 32 bits.
DWORD MessageTime();

// Drops every queue (between tests).
void ResetQueues();

}  // namespace platform::win
