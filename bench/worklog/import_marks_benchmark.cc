// The import's bookkeeping read at the start of every import, with many
// entries (a file grown by hand or by a fault): 100,000 and 300,000 entries
// of real days, against the same text split into a hash map of days, the
// least a reader of it does, in the same run; target 2x. Seven repetitions
// each, which a run interleaves, and their medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "addin/worklog/import_marks.h"
#include "bench/ratio_reporter.h"
#include "platform/locale/automation_date.h"

namespace {

constexpr int32_t kToday = 20240311;

// `entries` entries of the days before 11 March 2024, one a day, latest
// first.
std::string MarksText(int entries) {
  std::string text;
  platform::locale::Date day = platform::locale::FromParts(2024, 3, 11);
  char entry[32];
  for (int n = 0; n < entries; ++n) {
    day = platform::locale::AddDays(day, -1);
    const platform::locale::DateParts parts = platform::locale::Split(day);
    std::snprintf(entry, sizeof entry, "%s%04d%02d%02d_%05d", n == 0 ? "" : "|", parts.year, parts.month, parts.day,
                  n % 86400);
    text += entry;
  }
  return text;
}

void BM_ParseMarks(benchmark::State& state, int entries) {
  const std::string text = MarksText(entries);
  for (auto _ : state) benchmark::DoNotOptimize(ImportMarks::Parse(text, kToday + 1));
}

void BM_BaselineParseMarks(benchmark::State& state, int entries) {
  const std::string text = MarksText(entries);
  for (auto _ : state) {
    std::unordered_map<int32_t, int32_t> days;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t bar = std::min(rest.find('|'), rest.size());
      const std::string_view entry = rest.substr(0, bar);
      int32_t day = 0, mark = 0;
      for (char c : entry.substr(0, 8)) day = day * 10 + (c - '0');
      for (char c : entry.substr(9)) mark = mark * 10 + (c - '0');
      days.emplace(day, mark);
      rest.remove_prefix(std::min(bar + 1, rest.size()));
    }
    benchmark::DoNotOptimize(days);
  }
}

void Register(const char* name, void (*run)(benchmark::State&, int), int entries) {
  benchmark::RegisterBenchmark(name, run, entries)
      ->Iterations(3)
      ->Repetitions(7)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register("BM_ParseMarks100k", BM_ParseMarks, 100000);
  Register("BM_BaselineParseMarks100k", BM_BaselineParseMarks, 100000);
  Register("BM_ParseMarks300k", BM_ParseMarks, 300000);
  Register("BM_BaselineParseMarks300k", BM_BaselineParseMarks, 300000);
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Bookkeeping of 100,000 entries (medians)", "BM_ParseMarks100k_median",
                        "BM_BaselineParseMarks100k_median", "2x");
    reporter.PrintRatio("Bookkeeping of 300,000 entries", "BM_ParseMarks300k_median",
                        "BM_BaselineParseMarks300k_median", "2x");
  });
}
