// A monthly report in process, with its baseline measured in the same run:
//  - 22 work days (1 March to 1 April 2024), 100 activity items a day in the
//    work log, spread over 100 projects, two meetings a day and three
//    recurring series in the calendar; the report by project as HTML with
//    details and its CSV file; target 1 s;
//  - the same items read with one plain SQLite scan of the store file (each
//    item and its user properties); target: the report within 5x of it.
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

// The month of work in one profile, and the report over it.
struct Month {
  Month() : locale(loc::UsEnglish()) {
    platform::win::clock::UseManual(int64_t{1711994400} * 1000000);  // 2 April 2024 18:00 UTC
    hub.app = platform::outlook::Application::Open("Month");
    auto calendar = hub.app->GetNamespace("MAPI")->GetDefaultFolder(kCalendarFolder);
    hub.worklog = calendar->Folders()->Add("Work Log", kCalendarFolder);
    first = loc::FromParts(2024, 3, 1);
    last = loc::FromParts(2024, 4, 1);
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
             {"Description", description}, {"People", "Ann Lee (ann@example.com)"}, {"Duration", "5"}});
      }
      AddAppointment(calendar, "Design review", loc::AddMinutes(day, 15 * 60), 60, {{"Project", "Project 1"}});
      AddAppointment(calendar, "Customer call", loc::AddMinutes(day, 16 * 60 + 30), 30, {});
    }
    AddSeries(calendar, "Stand-up", loc::AddMinutes(first, 8 * 60 + 45), 15, 1, 2 | 8 | 32);
    AddSeries(calendar, "Planning", loc::AddMinutes(first, 10 * 60), 60, 2, 0);
    AddSeries(calendar, "Daily check", loc::AddMinutes(first, 17 * 60), 10, 0, 0);
    platform::events::Clear();
    hub.report = &report;
    // No debug log: its lines would only measure the stand-in's memory.
    report.Initialize(&hub, hub.app, nullptr);
  }
  ~Month() {
    report.Terminate();
    platform::events::Clear();
  }

  std::string Build() {
    std::string csv_path;
    bool cancelled = false;
    std::string page = report.BuildReport(first, last, kReportByProject, true, true, csv_path, false, false, true,
                                          cancelled);
    fs::remove(csv_path);
    return page;
  }

  TempRoot root;
  loc::ScopedLocale locale;
  FakeReportHub hub;
  TallyvaneReport report;
  Date first = 0, last = 0;
};

Month& TheMonth() {
  static Month month;
  return month;
}

void BM_MonthlyReport(benchmark::State& state) {
  Month& month = TheMonth();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = month.Build().size();
    state.PauseTiming();
    platform::events::Clear();
    state.ResumeTiming();
  }
  state.counters["page_KiB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_MonthlyReport)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same items as rows: every item of the month in the work log and the
// calendar, with all its user properties, read by one query on the store.
void BM_BaselineScan(benchmark::State& state) {
  Month& month = TheMonth();
  const std::string store = platform::win::SystemRootPath("profiles/Month/store.sqlite");
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT i.id, i.subject, i.start_min, i.end_min, p.name, p.text_value FROM items i"
                     " LEFT JOIN user_properties p ON p.item_id = i.id"
                     " WHERE i.start_min >= ?1 AND i.start_min < ?2 OR i.is_recurring = 1"
                     " ORDER BY i.folder_id, i.start_min, i.id, p.position",
                     -1, &scan, nullptr);
  sqlite3_bind_int64(scan, 1, loc::ToMinutes(month.first));
  sqlite3_bind_int64(scan, 2, loc::ToMinutes(loc::AddDays(month.last, 1)));
  size_t rows = 0;
  for (auto _ : state) {
    std::string text;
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
  }
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_finalize(scan);
  sqlite3_close(db);
}
BENCHMARK(BM_BaselineScan)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Monthly report (22 days, 2200 activities, HTML with details and CSV)", "BM_MonthlyReport",
                        "BM_BaselineScan", "5x, and at most 1 s");
  });
}
