// The granule import in process, over a store of its own and a project
// store of 30 projects, with the baselines measured in the same run:
//  - a typical day (150 granules) and the worst day (288 granules with two
//    details each) into an empty work log; targets 100 ms and 300 ms; the
//    worst day also at three primary lines a granule, as "Slots Per
//    Granule" 3 writes it;
//  - a run that finds nothing new;
//  - each created item against a bare SQLite insert of the same rows (the
//    item and its eight user properties in one transaction, on a
//    connection set up like the store's); target 3x;
//  - resident size after 60 imported days against after 5 (reported).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "bench/ratio_reporter.h"
#include "platform/events/event_queue.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/locale/locale.h"
#include "platform/win/system_root.h"
#include "tests/addin_worklog/fake_work_log_hub.h"

namespace {

namespace fs = std::filesystem;
using platform::locale::Date;

// A temporary folder, system root and installation of its own.
struct TempRoot {
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "tv-worklog-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(path + "/tmp");
    fs::create_directories(path + "/install");
    ::setenv("TMP", (path + "/tmp").c_str(), 1);
    ::setenv("TALLYVANE_SYSROOT", (path + "/sysroot").c_str(), 1);
    for (const char* name : {"WorkLogForm.oft", "WorkLogCategoryView.xml"}) {
      fs::copy_file(fs::path(TV_SOURCE_DIR) / "resources" / name, path + "/install/" + name);
    }
    RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", path + "/install");
  }
  ~TempRoot() { fs::remove_all(path); }
  std::string path;
};

TempRoot& Root() {
  static TempRoot root;
  return root;
}

// One add-in over one profile: hub, work log and import, started as the
// hub starts them.
struct AddIn {
  explicit AddIn(const std::string& profile) {
    app = platform::outlook::Application::Open(profile);
    hub = std::make_unique<FakeWorkLogHub>(app);
    for (int p = 0; p < 30; ++p) {
      hub->projects["Project " + std::to_string(p)] = {"doc" + std::to_string(p) + ".", "site" + std::to_string(p),
                                                       "\"mail " + std::to_string(p) + "\""};
    }
    hub->work_log = &work_log;
    auto ns = app->GetNamespace("MAPI");
    // No debug log: the lines would only measure the test double's memory.
    work_log.Initialize(hub.get(), app, ns, nullptr);
    import.Initialize(hub.get(), app, ns, nullptr);
    work_log.TallyvaneWorkLog_CreateWorkLog(true);
    work_log.LoadForms();
  }
  ~AddIn() {
    import.Terminate();
    work_log.Terminate();
    platform::events::Clear();
  }
  std::shared_ptr<platform::outlook::Application> app;
  std::unique_ptr<FakeWorkLogHub> hub;
  TallyvaneWorkLog work_log;
  TallyvaneDataHandler import;
};

// The office programs a granule's primary lines come from, in turn.
const struct {
  const char* type;
  const char* element;
  const char* extension;
} kPrograms[] = {{"2", "WordDocName", ".doc"}, {"3", "ExcelDocName", ".xls"}, {"4", "PPTDocName", ".ppt"}};

std::string Slot(int start, int end, int doc, const std::string& extra, int program = 0) {
  const auto& p = kPrograms[program];
  return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
         "</EndTime><AppType>" + p.type + "</AppType><KeyEntry>1</KeyEntry><" + p.element + ">doc" +
         std::to_string(doc) + p.extension + "</" + p.element + ">" + extra + "</slot>\n";
}

// A day of `granules` five-minute granules from 08:00: `lines` primary
// lines a granule, each of its own program, a new document every fourth
// granule and continuations between, then `details` detail lines.
std::string DayText(int granules, int details, int lines = 1) {
  std::string text = "<header></header>\n";
  int first = granules * 300 + 8 * 3600 > 86400 ? 0 : 8 * 3600;
  for (int g = 0; g < granules; ++g) {
    int start = first + g * 300;
    for (int p = 0; p < lines; ++p) {
      text += Slot(start, start + 300, g / 4, g % 4 == 0 ? "" : "<Continuation>1</Continuation>", p);
    }
    for (int d = 0; d < details; ++d) {
      text += "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(start + 300) +
              "</EndTime><AppType>3</AppType><ExcelDocName>sheet" + std::to_string(d) +
              ".xls</ExcelDocName><Detail>1</Detail></slot>\n";
    }
  }
  return text;
}

std::string GranuleFile(Date day) {
  return platform::win::JoinPath(platform::win::DataFolder(),
                                 "tracker_granules" + platform::locale::FormatDate(day, "yyyymmdd") + ".out");
}

void ImportDay(benchmark::State& state, int granules, int details, int lines = 1) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::string text = DayText(granules, details, lines);
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(platform::win::JoinPath(platform::win::DataFolder(), "TallyvaneHistory.out"));
    std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << text;
    {
      AddIn addin("Day" + std::to_string(granules) + "_" + std::to_string(lines) + "_" + std::to_string(run++));
      state.ResumeTiming();
      addin.import.SyncData(0);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_TypicalDay(benchmark::State& state) { ImportDay(state, 150, 0); }
BENCHMARK(BM_TypicalDay)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WorstDay(benchmark::State& state) { ImportDay(state, 288, 2); }
BENCHMARK(BM_WorstDay)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WorstDayThreeLinesAGranule(benchmark::State& state) { ImportDay(state, 288, 2, 3); }
BENCHMARK(BM_WorstDayThreeLinesAGranule)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NothingNew(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << DayText(288, 2);
  AddIn addin("NothingNew");
  addin.import.SyncData(0);
  for (auto _ : state) addin.import.SyncData(0);
}
BENCHMARK(BM_NothingNew)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_CreateItem(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  AddIn addin("Create");
  Date day = platform::locale::Today();
  int i = 0;
  for (auto _ : state) {
    Date start = day + (i % 1440) / 1440.0;
    addin.work_log.CreateCalendarItem("", "\"doc" + std::to_string(i % 40) + ".doc\"", "Microsoft Word", "", 5, start,
                                      start + 5 / 1440.0, "");
    ++i;
    if (i % 256 == 0) {
      state.PauseTiming();
      platform::events::Clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CreateItem)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_BaselineCreateItem(benchmark::State& state) {
  std::string path = Root().path + "/baseline.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
               "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_id INTEGER, message_class TEXT,"
               " subject TEXT, body TEXT, start_min INTEGER, end_min INTEGER, mileage TEXT, billing TEXT);"
               "CREATE INDEX items_folder_start ON items(folder_id, start_min);"
               "CREATE INDEX items_folder_end ON items(folder_id, end_min);"
               "CREATE TABLE user_properties (item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,"
               " position INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, text_value TEXT,"
               " real_value REAL, PRIMARY KEY (item_id, position)) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* item = nullptr;
  sqlite3_stmt* property = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO items (folder_id, message_class, subject, body, start_min, end_min, mileage,"
                     " billing) VALUES (5, 'IPM.Appointment.TLActivity1', ?1, '', ?2, ?3, 'No Project', ?4)",
                     -1, &item, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO user_properties VALUES (?1, ?2, ?3, 1, ?4, NULL)", -1, &property, nullptr);
  const char* names[] = {"Type", "Day", "StartTime", "Project", "Description", "People", "Keyword", "ApplyPast"};
  int i = 0;
  for (auto _ : state) {
    std::string description = "\"doc" + std::to_string(i % 40) + ".doc\"";
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(item, 1, ("Microsoft Word, " + description).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(item, 2, 5 * i);
    sqlite3_bind_int64(item, 3, 5 * i + 5);
    sqlite3_bind_text(item, 4, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(item);
    sqlite3_reset(item);
    int64_t id = sqlite3_last_insert_rowid(db);
    for (int p = 0; p < 8; ++p) {
      sqlite3_bind_int64(property, 1, id);
      sqlite3_bind_int(property, 2, p);
      sqlite3_bind_text(property, 3, names[p], -1, SQLITE_STATIC);
      sqlite3_bind_text(property, 4, description.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(property);
      sqlite3_reset(property);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ++i;
  }
  sqlite3_finalize(item);
  sqlite3_finalize(property);
  sqlite3_close(db);
}
BENCHMARK(BM_BaselineCreateItem)->Iterations(2000)->Unit(benchmark::kMicrosecond);

long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Imports 60 past days of a typical size in one session: five, then the
// other 55 (the import reads the days whose files it finds at its start);
// reports the resident size after each part.
void BM_ResidentSize(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::string text = DayText(150, 1);
  Date today = platform::locale::Today();
  auto write_days = [&](int from, int to) {
    for (int d = from; d >= to; --d) {
      std::ofstream(GranuleFile(platform::locale::AddDays(today, -d)), std::ios::binary) << text;
    }
    std::ofstream(GranuleFile(today), std::ios::binary) << "<header></header>\n";
  };
  for (auto _ : state) {
    AddIn addin("Resident");
    write_days(60, 56);
    TallyvaneDataHandler first;
    first.Initialize(addin.hub.get(), addin.app, addin.app->GetNamespace("MAPI"), nullptr);
    first.SyncData(0);
    platform::events::Clear();
    long after_five = ResidentKiB();
    write_days(55, 1);
    TallyvaneDataHandler second;
    second.Initialize(addin.hub.get(), addin.app, addin.app->GetNamespace("MAPI"), nullptr);
    second.SyncData(0);
    platform::events::Clear();
    state.counters["rss_after_5_days_KiB"] = static_cast<double>(after_five);
    state.counters["rss_after_60_days_KiB"] = static_cast<double>(ResidentKiB());
    state.counters["items"] = static_cast<double>(addin.work_log.GetSyncedWorkLog(false)->Items()->Count());
  }
}
BENCHMARK(BM_ResidentSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Create one activity item", "BM_CreateItem", "BM_BaselineCreateItem", "3x");
  });
}
