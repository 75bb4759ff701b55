// A console reporter that keeps each benchmark's real time per iteration
// (the median when a benchmark is repeated), so that a benchmark program
// can print its hot paths' ratios to their same-run baselines at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // "<what>: <measured> us, baseline <baseline> us, ratio <r>x (target: <target>)";
  // nothing when either benchmark did not run.
  void PrintRatio(const char* what, const std::string& measured, const std::string& baseline,
                  const std::string& target) const {
    auto m = times_.find(measured), b = times_.find(baseline);
    if (m == times_.end() || b == times_.end() || b->second <= 0) return;
    std::printf("%s: %.1f us, baseline %.1f us, ratio %.2fx (target: %s)\n", what, m->second, b->second,
                m->second / b->second, target.c_str());
  }

 private:
  std::map<std::string, double> times_;
};
