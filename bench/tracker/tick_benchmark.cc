// One sampler tick (sample, fold, and the slot line when the slot ends)
// against the simulated desktop, with the median and 99th percentile of a
// tick as counters. The baseline of the same run is a program the tracker
// has no extractor for; Word reads its title, Outlook searches its window
// tree for the reading pane and asks the subject field for its text, Firefox
// is asked over DDE.
//
// Target: a median below 50 µs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/slot.h"
#include "platform/win/clock.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/system_root.h"
#include "tracker/dde_client.h"
#include "tracker/sampler.h"
#include "tracker/slot_file.h"

namespace {

namespace sim = platform::win::sim;
namespace clk = platform::win::clock;

enum Program { kUnknown, kWord, kOutlook, kFirefox };

HWND window(const std::string& className, const std::string& title, DWORD pid, HWND parent = nullptr) {
  sim::Window w;
  w.class_name = className;
  w.title = title;
  w.pid = pid;
  w.tid = pid;
  w.rect = RECT{0, 0, 1024, 768};
  w.parent = platform::win::NumberFromHandle(parent);
  return sim::AddWindow(w);
}

void process(DWORD pid, const std::string& path, const std::string& description) {
  sim::AddProcess({pid, path, "", false, false, false});
  sim::SetVersionResource(path, {{}, {{"040904B0", {{"FileDescription", description}}}}});
}

// The program in front, with what its extractor looks at.
void furnish(Program program) {
  switch (program) {
    case kUnknown:
      process(10, "C:\\Tools\\calc.exe", "Calculator");
      sim::SetForeground(window("Calc", "Calculator", 10));
      break;
    case kWord:
      process(11, "C:\\Office\\WINWORD.EXE", "Microsoft Office Word");
      sim::SetForeground(window("OpusApp", "Report.doc - Microsoft Word", 11));
      break;
    case kOutlook: {
      process(12, "C:\\Office\\OUTLOOK.EXE", "Microsoft Office Outlook");
      const HWND top = window("rctrl_renwnd32", "Inbox - Microsoft Outlook", 12);
      HWND at = top;
      for (const char* c : {"rctrl_renwnd32", "rctrl_renwnd32", "AfxWndW", "#32770"}) at = window(c, "", 12, at);
      window("Static", "Subject", 12, at);
      sim::SetControlText(window("RichEdit20WPT", "", 12, at), "Budget review");
      sim::SetForeground(top);
      break;
    }
    case kFirefox:
      process(13, "C:\\Firefox\\firefox.exe", "Firefox");
      sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", false, "\"https://wiki.example/Plan\",\"Plan\",\"\""});
      sim::SetForeground(window("MozillaUIWindowClass", "Plan - Mozilla Firefox", 13));
      break;
  }
}

void BM_SamplerTick(benchmark::State& state) {
  sim::TempDesktop desktop;
  const std::string temp = platform::win::JoinPath(desktop.root(), "tmp");
  std::filesystem::create_directories(temp);
  setenv("TMP", temp.c_str(), 1);
  std::filesystem::current_path(platform::win::DataFolder());
  clk::UseManual(int64_t{1276160410} * 1000000);  // 2010-06-10 09:00:10 UTC
  Slot::setKeyFile(std::nullopt);
  tracker::setSlotFileDay("20100610");
  std::string why;
  tracker::openSlotFile("20100610", &why);
  tracker::ddeInit();
  furnish(static_cast<Program>(state.range(0)));
  tracker::processTimerPop(false, true);

  std::vector<double> micros;
  for (auto _ : state) {
    clk::Advance(1000000);
    tracker::processKbdMsg(MSG{});
    const auto start = std::chrono::steady_clock::now();
    tracker::processTimerPop(false, false);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  tracker::ddeTerm();
  tracker::closeSlotFile();
}
BENCHMARK(BM_SamplerTick)->Arg(kUnknown)->Arg(kWord)->Arg(kOutlook)->Arg(kFirefox)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
