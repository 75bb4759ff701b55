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
      times_[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // "<what>: <m> us, baseline <b> us, ratio <m/b>x (target: <target>)";
  // nothing when either benchmark did not run.
  void PrintRatio(const char* what, const std::string& measured, const std::string& baseline,
                  const char* target) const {
    auto m = times_.find(measured), b = times_.find(baseline);
    if (m == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("%s: %.1f us, baseline %.1f us, ratio %.2fx (target: %s)\n", what, m->second, b->second,
                m->second / b->second, target);
  }
  // What `measured` adds to `baseline`, the same work without the part
  // under test, in the reporter's time unit.
  void PrintShare(const char* what, const std::string& measured, const std::string& baseline,
                  const char* target) const {
    auto m = times_.find(measured), b = times_.find(baseline);
    if (m == times_.end() || b == times_.end()) return;
    std::printf("%s: %.3f, baseline %.3f, the add-in's share %.3f (target: %s)\n", what, m->second, b->second,
                m->second - b->second, target);
  }

 private:
  std::map<std::string, double> times_;
};

