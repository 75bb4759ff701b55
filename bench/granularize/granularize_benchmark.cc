// Granularizing a day, against a plain baseline over the same file measured
// in the same run: one field-split pass of awk (`awk -F'|'`). Also the cost
// of one monitoring pass, which must follow the new lines, not the day.
//
// Targets: a worst-case day (86,400 one-second slots) within 2x the
// baseline; a typical day (5,000 slots) under 20 ms. best_ms is the best
// run of the process; cold_ms its first, which also pays for growing the
// heap (the whole day is held in memory, as a single pass needs it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/granularize/day_generator.h"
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

// The best of five awk runs over the file, in seconds.
double awkBaseline(const std::string& file) {
  const std::string command = "awk -F'|' '{ n += NF } END { print n }' '" + file + "' > /dev/null";
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    best = std::min(best, secondsSince(start));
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
  workFolder();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(workFolder());
  return 0;
}
