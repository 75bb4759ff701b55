// Reports in process over a year of work, with their baselines measured in
// the same run:
//  - a year of work days (1 March 2024 to 1 March 2025), 100 activity items
//    a day in the work log, spread over 100 projects, and on each Wednesday
//    a plain appointment dropped there while the add-in did not run (each
//    looked up as an appointment left beside its copy); two meetings a day
//    and three recurring series in the calendar;
//  - the report by project as HTML with details and its CSV file, over the
//    first 1, 3 and 12 months of that year (the first month: 22 work days,
//    2,200 activities; twelve: 26,200);
//  - each span's items read with one plain SQLite scan of the store file
//    (each item and its user properties).
// Targets: each report within 5x of its scan, twelve months within 1 s and
// within 13x of one month: the cost grows in step with the data.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/reports/tallyvane_report.h"
#include "bench/ratio_reporter.h"
#include "platform/events/event_queue.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/locale.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/ui/recorder.h"
#include "platform/win/clock.h"
#include "platform/win/system_root.h"
#include "tests/addin_reports/fake_report_hub.h"

namespace {

namespace fs = std::filesystem;
namespace loc = platform::locale;
using loc::Date;

constexpr int kItemsPerDay = 100;
constexpr int kProjects = 100;
constexpr int kCalendarFolder = 9;
constexpr int kWednesday = 4;
// The class of the activity items, as the import makes them.
constexpr const char* kActivityClass = "IPM.Appointment.TLActivity1";

// A temporary system root and data folder, the templates of the tree.
struct TempRoot {
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "tv-reports-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(path + "/tmp");
    ::setenv("TMP", (path + "/tmp").c_str(), 1);
    ::setenv("TALLYVANE_SYSROOT", (path + "/sysroot").c_str(), 1);
    RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory",
                        std::string(TV_SOURCE_DIR) + "/resources");
  }
  ~TempRoot() { fs::remove_all(path); }
  std::string path;
};

void AddSeries(const std::shared_ptr<platform::outlook::MAPIFolder>& calendar, const std::string& subject,
               Date start, long minutes, int type, int mask) {
  auto item = platform::outlook::AsAppointmentItem(calendar->Items()->Add());
  item->SetSubject(subject);
  item->SetStart(start);
  item->SetDuration(minutes);
  auto pattern = item->GetRecurrencePattern();
  pattern->SetRecurrenceType(type);
  pattern->SetDayOfWeekMask(mask);
  pattern->SetDayOfMonth(loc::Split(start).day);
  pattern->SetPatternStartDate(start);
  item->SetIsRecurring(true);
  item->Save();
}

// The year of work in one profile, and the reports over it.
struct Year {
  Year() : locale(loc::UsEnglish()) {
    platform::win::clock::UseManual(int64_t{1740938400} * 1000000);  // 2 March 2025 18:00 UTC
    hub.app = platform::outlook::Application::Open("Year");
    auto calendar = hub.app->GetNamespace("MAPI")->GetDefaultFolder(kCalendarFolder);
    hub.worklog = calendar->Folders()->Add("Work Log", kCalendarFolder);
    hub.app->DefineFixtureClass(kActivityClass);
    first = loc::FromParts(2024, 3, 1);
    last = loc::FromParts(2025, 3, 1);
    const char* types[] = {"Microsoft Word", "Microsoft Excel", "Mozilla Firefox", "Microsoft Outlook (reading)"};
    int n = 0;
    for (Date day = first; day <= last; day = loc::AddDays(day, 1)) {
      const int weekday = loc::Weekday(day);
      if (weekday == 1 || weekday == 7) continue;
      for (int i = 0; i < kItemsPerDay; ++i, ++n) {
        const Date start = loc::AddMinutes(day, 7 * 60 + 5 * i);
        const std::string type = types[n % 4];
        const std::string description = "\"Document " + std::to_string(n % 250) + " see http://wiki.example/p" +
                                        std::to_string(n % 50) + "\"";
        AddAppointment(hub.worklog, type + ", " + description, start, 5,
            {{"Type", type}, {"Day", ""}, {"StartTime", ""}, {"Project", "Project " + std::to_string(n % kProjects)},
             {"Description", description}, {"People", "Ann Lee (ann@example.com)"}, {"Duration", "5"}},
            kActivityClass);
      }
      if (weekday == kWednesday) AddAppointment(hub.worklog, "Lunch with a customer", loc::AddMinutes(day, 12 * 60), 60);
      AddAppointment(calendar, "Design review", loc::AddMinutes(day, 15 * 60), 60, {{"Project", "Project 1"}});
      AddAppointment(calendar, "Customer call", loc::AddMinutes(day, 16 * 60 + 30), 30, {});
    }
    AddSeries(calendar, "Stand-up", loc::AddMinutes(first, 8 * 60 + 45), 15, 1, 2 | 8 | 32);
    AddSeries(calendar, "Planning", loc::AddMinutes(first, 10 * 60), 60, 2, 0);
    AddSeries(calendar, "Daily check", loc::AddMinutes(first, 17 * 60), 10, 0, 0);
    platform::events::Clear();
    platform::ui::ClearRecorded();
    hub.report = &report;
    // No debug log: its lines would only measure the stand-in's memory.
    report.Initialize(&hub, hub.app, nullptr);
  }
  ~Year() {
    report.Terminate();
    platform::events::Clear();
  }

  // The last day of the first `months` months: 1 April 2024 for one.
  Date LastDayOf(int months) const { return loc::FromParts(2024, 3 + months, 1); }

  std::string Build(int months) {
    std::string csv_path;
    TallyvaneReport::BuildOutcome outcome;
    std::string page = report.BuildReport(first, LastDayOf(months), kReportByProject, true, true, csv_path, false,
                                          false, true, outcome);
    fs::remove(csv_path);
    return page;
  }

  TempRoot root;
  loc::ScopedLocale locale;
  FakeReportHub hub;
  TallyvaneReport report;
  Date first = 0, last = 0;
};

Year& TheYear() {
  static Year year;
  return year;
}

void BM_Report(benchmark::State& state, int months) {
  Year& year = TheYear();
  // Once untimed: the first report of a process also pays for what stays
  // done (the statements prepared, the store's pages cached, the registry's
  // work-day key made, the heap that building the year left consolidated),
  // and the scan is timed warm too.
  size_t bytes = year.Build(months).size();
  platform::events::Clear();
  platform::ui::ClearRecorded();
  for (auto _ : state) {
    bytes = year.Build(months).size();
    state.PauseTiming();
    platform::events::Clear();
    platform::ui::ClearRecorded();
    state.ResumeTiming();
  }
  state.counters["page_KiB"] = static_cast<double>(bytes) / 1024;
}

// The same items as rows: every item of the span in the work log and the
// calendar, and the calendar's recurring series, with all their user
// properties, read by one query that seeks the span on the store's index.
void BM_BaselineScan(benchmark::State& state, int months) {
  Year& year = TheYear();
  const std::string store = platform::win::SystemRootPath("profiles/Year/store.sqlite");
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT i.id, i.subject, i.start_min, i.end_min, p.name, p.text_value, i.folder_id, p.position"
                     " FROM items i LEFT JOIN user_properties p ON p.item_id = i.id"
                     " WHERE i.folder_id IN (SELECT id FROM folders) AND i.start_min >= ?1 AND i.start_min < ?2"
                     " AND i.is_recurring = 0"
                     " UNION ALL"
                     " SELECT i.id, i.subject, i.start_min, i.end_min, p.name, p.text_value, i.folder_id, p.position"
                     " FROM items i LEFT JOIN user_properties p ON p.item_id = i.id"
                     " WHERE i.folder_id = (SELECT id FROM folders WHERE default_folder = 9) AND i.is_recurring = 1"
                     " ORDER BY 7, 3, 1, 8",
                     -1, &scan, nullptr);
  sqlite3_bind_int64(scan, 1, loc::ToMinutes(year.first));
  sqlite3_bind_int64(scan, 2, loc::ToMinutes(loc::AddDays(year.LastDayOf(months), 1)));
  size_t rows = 0;
  // One buffer for every iteration: what is measured is the scan, not the
  // first touch of fresh memory, whose cost depends on what ran before.
  std::string text;
  const auto scan_once = [&] {
    text.clear();
    rows = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      for (int column : {1, 4, 5}) {
        if (const unsigned char* value = sqlite3_column_text(scan, column)) text += reinterpret_cast<const char*>(value);
      }
      text += std::to_string(sqlite3_column_int64(scan, 2)) + std::to_string(sqlite3_column_int64(scan, 3));
      ++rows;
    }
    sqlite3_reset(scan);
    benchmark::DoNotOptimize(text);
  };
  // Once untimed, as the report: the connection's cache filled.
  scan_once();
  for (auto _ : state) scan_once();
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_finalize(scan);
  sqlite3_close(db);
}

// Each span as its own benchmark, named by its months, so that the ratios
// can find each one's time: the median of five repetitions, interleaved
// with the other spans' in one run, as a busy machine slows one repetition
// or another, which would move a ratio of two single runs taken apart.
void RegisterSpans() {
  for (int months : {1, 3, 12}) {
    const std::string suffix = "_" + std::to_string(months) + "_months";
    benchmark::RegisterBenchmark(("BM_Report" + suffix).c_str(), BM_Report, months)
        ->Iterations(5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_BaselineScan" + suffix).c_str(), BM_BaselineScan, months)
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterSpans();
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("One month (22 days, 2200 activities, HTML with details and CSV; medians)",
                        "BM_Report_1_months_median", "BM_BaselineScan_1_months_median", "5x");
    reporter.PrintRatio("Three months", "BM_Report_3_months_median", "BM_BaselineScan_3_months_median", "5x");
    reporter.PrintRatio("Twelve months (26200 activities)", "BM_Report_12_months_median",
                        "BM_BaselineScan_12_months_median", "5x, and at most 1 s");
    reporter.PrintRatio("Twelve months against one month", "BM_Report_12_months_median", "BM_Report_1_months_median",
                        "13x");
  });
}
