// Granularizing a day, against a plain baseline over the same file measured
// in the same run: one field-split pass of awk (`awk -F'|'`). Also the cost
// of one monitoring pass, which must follow the new lines, not the day.
//
// Targets: the granularize program over a worst-case day (86,400 one-second
// slots) within 1.0x the awk process, in the whole-process figures (the
// *Process* benchmarks, which also give its peak memory, at most 4x the
// file); a typical day (5,000 slots) under 10 ms in process. best_ms is the
// best run; cold_ms the first, which also pays for growing the heap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/granularize/day_generator.h"
#include "bench/granularize/process_runner.h"
#include "common/granularize.h"
#include "common/granularize_run.h"
#include "common/slot.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own, made the working directory so the trace files land
// there too.
const fs::path& workFolder() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("tv-granularize-bench-" + std::to_string(::getpid()));
    fs::create_directories(f);
    fs::current_path(f);
    return f;
  }();
  return folder;
}

struct Day {
  std::string slots;
  std::string email;
};

Day makeDay(const char* name, const GeneratedDay& shape) {
  Day day{(workFolder() / (std::string(name) + "_slots.out")).string(),
          (workFolder() / (std::string(name) + "_email.out")).string()};
  writeGeneratedDay(shape, day.slots, day.email);
  return day;
}

const Day& worstCaseDay() {
  static const Day day = makeDay("worst", GeneratedDay{0, 86400, true, 7});
  return day;
}

const Day& typicalDay() {
  static const Day day = makeDay("typical", GeneratedDay{8 * 3600 + 30 * 60, 5000, false, 11});
  return day;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> awkCommand(const std::string& file) {
  return {"awk", "-F|", "{ n += NF } END { print n }", file};
}

// The best of five awk runs over the file, in seconds.
double awkBaseline(const std::string& file) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    ProcessCost awk = ProcessRunner::run(awkCommand(file));
    if (!awk.ok) return 0;
    best = std::min(best, awk.wall);
  }
  return best;
}

void granularizeDay(benchmark::State& state, const Day& day) {
  const std::string output = (workFolder() / "granules.out").string();
  const char* argv[] = {"granularize", "-e", day.email.c_str(), "-o", output.c_str(), day.slots.c_str()};
  double best = 1e9, cold = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (granularize_main(6, argv) != 0) state.SkipWithError("granularize failed");
    const double took = secondsSince(start);
    if (cold == 0) cold = took;
    best = std::min(best, took);
  }
  const double baseline = awkBaseline(day.slots);
  state.counters["cold_ms"] = cold * 1e3;
  state.counters["best_ms"] = best * 1e3;
  state.counters["awk_ms"] = baseline * 1e3;
  state.counters["ratio_to_awk"] = baseline > 0 ? best / baseline : 0;
}

void BM_GranularizeWorstCaseDay(benchmark::State& state) { granularizeDay(state, worstCaseDay()); }
BENCHMARK(BM_GranularizeWorstCaseDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_GranularizeTypicalDay(benchmark::State& state) { granularizeDay(state, typicalDay()); }
BENCHMARK(BM_GranularizeTypicalDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The granularize program and the awk pass over the same day, one after the
// other in each iteration so that both meet the same load; the best of each.
// The CPU figures (user and system time) are less disturbed by a busy
// machine than the wall-clock ones.
void granularizeProcess(benchmark::State& state, const Day& day) {
  const std::string output = (workFolder() / "process_granules.out").string();
  const std::vector<std::string> program = {TV_GRANULARIZE_PROGRAM, "-e", day.email, "-o", output, day.slots};
  ProcessCost best{true, 1e9, 1e9, 0}, awkBest{true, 1e9, 1e9, 0};
  for (auto _ : state) {
    ProcessCost run = ProcessRunner::run(program);
    ProcessCost awk = ProcessRunner::run(awkCommand(day.slots));
    if (!run.ok || !awk.ok) {
      state.SkipWithError("granularize or awk failed");
      return;
    }
    best = {true, std::min(best.wall, run.wall), std::min(best.cpu, run.cpu), std::max(best.peakMiB, run.peakMiB)};
    awkBest = {true, std::min(awkBest.wall, awk.wall), std::min(awkBest.cpu, awk.cpu), 0};
  }
  const double fileMiB = static_cast<double>(fs::file_size(day.slots)) / (1 << 20);
  state.counters["best_ms"] = best.wall * 1e3;
  state.counters["awk_ms"] = awkBest.wall * 1e3;
  state.counters["ratio_to_awk"] = best.wall / awkBest.wall;
  state.counters["cpu_ms"] = best.cpu * 1e3;
  state.counters["awk_cpu_ms"] = awkBest.cpu * 1e3;
  state.counters["cpu_ratio_to_awk"] = awkBest.cpu > 0 ? best.cpu / awkBest.cpu : 0;
  state.counters["peak_MiB"] = best.peakMiB;
  state.counters["peak_to_file"] = best.peakMiB / fileMiB;
}

void BM_GranularizeProcessWorstCaseDay(benchmark::State& state) { granularizeProcess(state, worstCaseDay()); }
BENCHMARK(BM_GranularizeProcessWorstCaseDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_GranularizeProcessTypicalDay(benchmark::State& state) { granularizeProcess(state, typicalDay()); }
BENCHMARK(BM_GranularizeProcessTypicalDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One pass of a monitoring run that finds 10 new lines, on a day that
// already holds state.range(0) slots.
void BM_MonitoringPassOfTenNewLines(benchmark::State& state) {
  const int daySlots = static_cast<int>(state.range(0));
  const std::string slots = (workFolder() / ("follow_" + std::to_string(daySlots) + ".txt")).string();
  const std::string output = (workFolder() / "follow_granules.txt").string();
  int64_t end = writeGeneratedDay(GeneratedDay{0, daySlots, true, 3}, slots, "");
  GranularizeOptions options;
  options.slotsFileName = slots;
  options.outputFileName = output;
  options.extrasFileName = (workFolder() / "no_email.txt").string();
  options.monitorInterval = 10;
  GranularizeRun run(options, KeyTableChoice::kFromOptions);
  run.start();
  run.pass();  // the day so far
  unsigned seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    appendGeneratedSlots(slots, end, 10, seed++);
    end += 10;
    state.ResumeTiming();
    run.pass();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_MonitoringPassOfTenNewLines)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  workFolder();  // the programs run there too
  ProcessRunner::start();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(workFolder());
  return 0;
}
