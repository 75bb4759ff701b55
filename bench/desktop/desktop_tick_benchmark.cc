// The desktop calls one tracker tick makes, against the simulated desktop,
// on a typical desktop (20 windows) and a crowded one (500), with one
// unchanged-state check as the baseline of the same run.
#include <benchmark/benchmark.h>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

// A desktop of `windows` top-level windows; the last one, owned by a small
// dialog chain, is in the foreground.
HWND Populate(int windows) {
  HWND last = nullptr;
  for (int i = 0; i < windows; ++i) {
    sim::Window w;
    w.class_name = "OpusApp";
    w.title = "Document " + std::to_string(i) + ".doc - Microsoft Word";
    w.pid = 1200;
    w.tid = 1201;
    w.rect = RECT{0, 0, 800, 600};
    w.owner = NumberFromHandle(last);
    last = sim::AddWindow(w);
  }
  sim::AddProcess({1200, "C:\\Program Files\\Office\\WINWORD.EXE", "", false, false, false});
  sim::SetForeground(last);
  return last;
}

void BM_SnapshotUnchanged(benchmark::State& state) {
  sim::TempDesktop desktop;
  Populate(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sim::Snapshot());
}
BENCHMARK(BM_SnapshotUnchanged)->Arg(20)->Arg(500);

void BM_TrackerTickCalls(benchmark::State& state) {
  sim::TempDesktop desktop;
  Populate(static_cast<int>(state.range(0)));
  char text[1024];
  for (auto _ : state) {
    HWND fg = GetForegroundWindow();
    benchmark::DoNotOptimize(GetWindowText(fg, text, sizeof text));
    HWND owner = GetWindow(fg, GW_OWNER);  // one step of the owner chain
    RECT r;
    benchmark::DoNotOptimize(GetWindowRect(owner, &r));
    DWORD pid = 0;
    GetWindowThreadProcessId(fg, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    benchmark::DoNotOptimize(GetModuleFileNameEx(process, nullptr, text, sizeof text));
    CloseHandle(process);
  }
}
BENCHMARK(BM_TrackerTickCalls)->Arg(20)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
