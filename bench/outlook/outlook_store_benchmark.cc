// The store's two hot paths against plain SQLite on the same rows, in the
// same run, with the ratio printed at the end:
//  - Restrict with a day-range filter over a calendar of 100,000 appointments
//    (a year, about 270 a day), against the bare indexed SELECT of the ids;
//  - Save of a new appointment, one by one, against a bare single-row INSERT
//    transaction on a connection set up like the store's.
// Targets: a day-range Restrict under 1 ms; a Save within 3x the baseline.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/events/event_queue.h"
#include "platform/locale/automation_date.h"
#include "platform/locale/date_format.h"
#include "platform/locale/locale.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/item_store.h"
#include "platform/outlook/session.h"

namespace {

using namespace platform::outlook;
using platform::locale::Date;

constexpr int kCalendarItems = 100000;
constexpr int kDays = 365;

// A system root of its own, removed at exit.
struct TempRoot {
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-outlook-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    ::setenv("TALLYVANE_SYSROOT", path.c_str(), 1);
  }
  ~TempRoot() { std::filesystem::remove_all(path); }
  std::string path;
};

TempRoot& Root() {
  static TempRoot root;
  return root;
}

Date Day(int i) { return platform::locale::FromParts(2009, 1, 1 + i); }

// The profile "Year": its Calendar filled with a year of appointments in one
// transaction (the set-up is not what is measured).
std::string YearProfile() {
  static bool built = false;
  if (!built) {
    Root();
    auto session = Session::Open("Year");
    int64_t calendar = *DefaultFolderId(session->db(), kFolderCalendar);
    Transaction t(session->db());
    for (int i = 0; i < kCalendarItems; ++i) {
      ItemRecord r;
      r.folder_id = calendar;
      r.message_class = "IPM.Appointment";
      r.subject = "Activity " + std::to_string(i);
      r.start = platform::locale::AddMinutes(Day(0), static_cast<int64_t>(i) * kDays * 1440 / kCalendarItems);
      r.end = platform::locale::AddMinutes(r.start, 5);
      WriteItem(session->db(), r, ItemParts{});
    }
    t.Commit();
    built = true;
  }
  return "Year";
}

std::string DayFilter(int day) {
  using platform::locale::DateForm;
  std::string d = platform::locale::FormatDate(Day(day), DateForm::kShortDate);
  return "[Start] >= \"" + d + " 12:00 AM\" and [Start] <= \"" + d + " 11:59 PM\"";
}

void BM_RestrictDayRange(benchmark::State& state) {
  platform::locale::ScopedLocale pin(platform::locale::UsEnglish());
  auto app = Application::Open(YearProfile());
  auto items = app->GetNamespace("MAPI")->GetDefaultFolder(kFolderCalendar)->Items();
  int day = 0;
  int64_t found = 0;
  for (auto _ : state) {
    found += items->Restrict(DayFilter(day))->Count();
    day = (day + 1) % kDays;
  }
  state.counters["items/day"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RestrictDayRange)->Unit(benchmark::kMicrosecond);

void BM_BaselineRestrictDayRange(benchmark::State& state) {
  std::string path = Root().path + "/profiles/" + YearProfile() + "/store.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id FROM items WHERE folder_id = ?1 AND start_min >= ?2 AND start_min <= ?3 ORDER BY id",
                     -1, &s, nullptr);
  sqlite3_stmt* folder = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM folders WHERE default_folder = 9", -1, &folder, nullptr);
  sqlite3_step(folder);
  int64_t calendar = sqlite3_column_int64(folder, 0);
  sqlite3_finalize(folder);
  int day = 0;
  for (auto _ : state) {
    int64_t first = platform::locale::ToMinutes(Day(day));
    sqlite3_bind_int64(s, 1, calendar);
    sqlite3_bind_int64(s, 2, first);
    sqlite3_bind_int64(s, 3, first + 1439);
    std::vector<int64_t> ids;
    while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    benchmark::DoNotOptimize(ids.data());
    day = (day + 1) % kDays;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_BaselineRestrictDayRange)->Unit(benchmark::kMicrosecond);

void BM_Save(benchmark::State& state) {
  Root();
  auto app = Application::Open("Saves");
  auto calendar = app->GetNamespace("MAPI")->GetDefaultFolder(kFolderCalendar);
  auto items = calendar->Items();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto item = AsAppointmentItem(items->Add());
    item->SetSubject("Activity " + std::to_string(i));
    item->SetStart(platform::locale::AddMinutes(Day(0), 5 * i++));
    item->SetDuration(5);
    state.ResumeTiming();
    item->Save();
    state.PauseTiming();
    platform::events::Clear();  // the ItemAdd events nobody listens to
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Save)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_BaselineSave(benchmark::State& state) {
  std::string path = Root().path + "/baseline.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Set up as the store's connection is.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_id INTEGER, subject TEXT,"
               " start_min INTEGER, end_min INTEGER);"
               "CREATE INDEX items_folder_start ON items(folder_id, start_min);"
               "CREATE INDEX items_folder_end ON items(folder_id, end_min);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO items (folder_id, subject, start_min, end_min) VALUES (?1, ?2, ?3, ?4)", -1,
                     &s, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string subject = "Activity " + std::to_string(i);
    sqlite3_bind_int64(s, 1, 5);
    sqlite3_bind_text(s, 2, subject.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, 5 * i);
    sqlite3_bind_int64(s, 4, 5 * i + 5);
    sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ++i;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_BaselineSave)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Restrict, one day of 100,000 items", "BM_RestrictDayRange", "BM_BaselineRestrictDayRange",
                        "< 1 ms");
    reporter.PrintRatio("Save, one new appointment", "BM_Save", "BM_BaselineSave", "3x");
  });
}
