// A second program on the desktop for the cross-process tests.
//   desktop_peer post CLASS TITLE MESSAGE   finds the window, posts MESSAGE;
//                                           exit 0, 2 (no window), 3 (post failed)
//   desktop_peer type COUNT                 types COUNT keys on the desktop
//   desktop_peer record CLASS TITLE LOG     as serve, with the hooks installed and a
//                                           one-second timer; appends each message
//                                           to LOG ("timer <clock s>", "kbd",
//                                           "mouse <wParam>")
//   desktop_peer serve CLASS TITLE          makes the window and runs its loop
//                                           until a posted WM_DESTROY; exits with
//                                           its wParam, leaving the window behind
//   desktop_peer paced CLASS TITLE LOG      as serve, with a thread whose pass, due
//                                           every three seconds of the clock from
//                                           the start, takes a while of real time,
//                                           then appends "pass <clock s>" to LOG
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/hook/tlhook.h"
#include "platform/win/clock.h"
#include "platform/win/paced_work.h"
#include "platform/win/sim/settle.h"
#include "platform/win/sim/sim.h"
#include "platform/win/win32.h"

namespace {

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

int Post(const char* cls, const char* title, UINT msg) {
  HWND hwnd = platform::win::sim::WaitForWindow(cls, title, 5000);
  if (hwnd == nullptr) return 2;
  return PostMessage(hwnd, msg, 0, 0) ? 0 : 3;
}

void Record(std::FILE* log, const MSG& m) {
  // The clock stands still until this program is idle, so its reading is
  // the second the tick belongs to.
  if (m.message == WM_TIMER) std::fprintf(log, "timer %lld\n", static_cast<long long>(platform::win::clock::Time()));
  if (m.message == platform::hook::kKeyboardNotification) std::fprintf(log, "kbd\n");
  if (m.message == platform::hook::kMouseNotification) std::fprintf(log, "mouse %x\n", static_cast<unsigned>(m.wParam));
  std::fflush(log);
}

int Serve(const char* cls, const char* title, const char* log_path) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = cls;
  if (RegisterClass(&wc) == 0) return 4;
  HWND hwnd = CreateWindowEx(0, cls, title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 5;
  std::FILE* log = nullptr;
  if (log_path != nullptr) {
    log = std::fopen(log_path, "w");
    if (log == nullptr || !installHooks(hwnd) || !SetTimer(hwnd, 1234, 1000, nullptr)) return 7;
  }
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_DESTROY) std::_Exit(static_cast<int>(m.wParam));
    if (log != nullptr) Record(log, m);
    DispatchMessage(&m);
  }
  return 6;
}

// Passes due every three seconds of elapsed clock time, reported as paced
// work; each does its work (a while of real time) before it logs the clock.
void PassEveryThreeSeconds(std::FILE* log) {
  namespace clock = platform::win::clock;
  std::mutex mu;
  std::condition_variable never;
  for (int64_t due = clock::ElapsedMicros();; due += 3'000'000) {
    platform::win::ReportWorkDue("passes", due);
    std::unique_lock<std::mutex> lock(mu);
    clock::WaitUntil(lock, never, due, [] { return false; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fprintf(log, "pass %lld\n", static_cast<long long>(clock::Time()));
    std::fflush(log);
  }
}

int Paced(const char* cls, const char* title, const char* log_path) {
  std::FILE* log = std::fopen(log_path, "w");
  if (log == nullptr) return 7;
  platform::win::ReportWorkDue("passes", platform::win::clock::ElapsedMicros());
  std::thread(PassEveryThreeSeconds, log).detach();
  return Serve(cls, title, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "post") == 0) {
    return Post(argv[2], argv[3], static_cast<UINT>(std::strtoul(argv[4], nullptr, 0)));
  }
  if (argc == 3 && std::strcmp(argv[1], "type") == 0) {
    platform::win::sim::Type(std::atoi(argv[2]));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2], argv[3], nullptr);
  if (argc == 5 && std::strcmp(argv[1], "record") == 0) return Serve(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "paced") == 0) return Paced(argv[2], argv[3], argv[4]);
  return 64;
}
