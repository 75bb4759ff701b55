// A console reporter that keeps each benchmark's time per iteration, so
// that a benchmark binary can print its measured runs against the baselines
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // An aggregate of repetitions is kept as "<benchmark>_<aggregate>",
      // such as "BM_Open_median".
      std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate) name += "_" + r.aggregate_name;
      times_[name] = {r.GetAdjustedRealTime(), benchmark::GetTimeUnitString(r.time_unit),
                      benchmark::GetTimeUnitMultiplier(r.time_unit)};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // "<what>: <m> ms, baseline <b> us, ratio <m/b>x (target: <target>)",
  // each time in its benchmark's unit; nothing when either did not run.
  void PrintRatio(const char* what, const std::string& measured, const std::string& baseline,
                  const char* target) const {
    auto m = times_.find(measured), b = times_.find(baseline);
    if (m == times_.end() || b == times_.end() || b->second.time <= 0) return;
    std::printf("%s: %.1f %s, baseline %.1f %s, ratio %.2fx (target: %s)\n", what, m->second.time, m->second.unit,
                b->second.time, b->second.unit, InSeconds(m->second) / InSeconds(b->second), target);
  }
  // What `measured` adds to `baseline`, the same work without the part
  // under test, in the measured benchmark's unit.
  void PrintShare(const char* what, const std::string& measured, const std::string& baseline,
                  const char* target) const {
    auto m = times_.find(measured), b = times_.find(baseline);
    if (m == times_.end() || b == times_.end()) return;
    const double share = (InSeconds(m->second) - InSeconds(b->second)) * m->second.per_second;
    std::printf("%s: %.3f %s, baseline %.3f %s, the add-in's share %.3f %s (target: %s)\n", what, m->second.time,
                m->second.unit, b->second.time, b->second.unit, share, m->second.unit, target);
  }

 private:
  struct Time {
    double time;
    const char* unit;   // "ns", "us", "ms" or "s"
    double per_second;  // units in a second
  };
  static double InSeconds(const Time& t) { return t.time / t.per_second; }
  std::map<std::string, Time> times_;
};

// A benchmark binary's main: runs the benchmarks the command line selects,
// then lets `print` show the ratios from the reporter.
// Repetitions of the benchmarks run interleaved, so that a busy moment of
// the machine falls on a measured run and its baseline alike; a command
// line may say otherwise.
template <typename Print>
int RunBenchmarksThenPrint(int argc, char** argv, Print print) {
  std::vector<char*> args(argv, argv + argc);
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleaved);
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print(reporter);
  benchmark::Shutdown();
  return 0;
}
