/*
 * Keeps this process's input handler behind a mutex and records hooked windows in the shared
 * desktop state. FeedInput reads that hook list, keeps each live hooking process once, and calls
 * the local handler directly for this process or sends a kInput packet to each other one.
 * RegisterHook opens this process's channel before writing its hook, so packets sent to it have
 * somewhere to arrive.
 */
#include "platform/win/sim/input.h"

#include <unistd.h>

#include <mutex>
#include <set>

#include "platform/win/local_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"

namespace platform::win::sim {
namespace {

struct Listener {
  std::mutex mu;
  InputHandler handler;
};

// Never destroyed: the message reader thread may use it during exit.
Listener& listener() {
  static Listener& l = *new Listener;
  return l;
}

}  // namespace

void SetInputHandler(InputHandler handler) {
  Listener& l = listener();
  std::lock_guard<std::mutex> g(l.mu);
  l.handler = std::move(handler);
}

bool RegisterHook(HWND hwnd) {
  if (!EnsureChannel(&RoutePacket)) return false;
  const uint32_t h = NumberFromHandle(hwnd);
  return Update([&](DesktopState& s) {
    // Any earlier hook on the same window is dropped first, whichever process made it, so each
    // window has at most one entry: the latest registration.
    std::erase_if(s.hooks, [&](const Hook& k) { return k.hwnd == h; });
    s.hooks.push_back(Hook{h, OwnProcessId(), OwnStartTime()});
    return true;
  });
}

void UnregisterHooks(HWND hwnd) {
  const uint32_t h = NumberFromHandle(hwnd);
  const DWORD pid = OwnProcessId();
  Update([&](DesktopState& s) {
    // A zero handle (NULL) matches every hook of this process; hooks of other processes are always
    // kept.
    return std::erase_if(s.hooks, [&](const Hook& k) {
             return k.pid == pid && (h == 0 || k.hwnd == h);
           }) > 0;
  });
}

bool HookInstallFails() { return Snapshot()->hook_install_fails; }

void FeedInput(const InputEvent& event) {
  if (event.count <= 0) return;
  // A set, so a process hooking several windows gets each event once; a dead process or a reused
  // pid with another start time is skipped.
  std::set<DWORD> pids;
  for (const Hook& h : Snapshot()->hooks) {
    if (IsProcessAlive(static_cast<pid_t>(h.pid), h.pid_start)) pids.insert(h.pid);
  }
  for (DWORD pid : pids) {
    if (pid == OwnProcessId()) {
      DeliverInputLocally(event);
      continue;
    }
    Packet p;
    p.kind = PacketKind::kInput;
    p.message = static_cast<uint32_t>(event.kind);
    p.count = event.count;
    SendPacket(static_cast<pid_t>(pid), p);
  }
}

void DeliverInputLocally(const InputEvent& event) {
  // The handler is copied under the lock and run outside it, so a handler that calls
  // SetInputHandler cannot deadlock on the mutex.
  InputHandler handler;
  {
    Listener& l = listener();
    std::lock_guard<std::mutex> g(l.mu);
    handler = l.handler;
  }
  if (handler) handler(event);
}

}  // namespace platform::win::sim
