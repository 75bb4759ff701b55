// The granule import in process, over a store of its own and a project
// store of 30 projects, with the baselines measured in the same run:
//  - a typical day (150 granules) and the worst day (288 granules with two
//    details each) into an empty work log; targets 100 ms and 200 ms; the
//    worst day also at three primary lines a granule, as "Slots Per
//    Granule" 3 writes it; each beside the same writes straight into a
//    bare SQLite file;
//  - a run that finds nothing new;
//  - each created item against a bare SQLite insert of the same rows (the
//    item and its eight user properties in one transaction, on a
//    connection set up like the store's); target 1.5x;
//  - resident size after 60 imported days against after 5 (reported).
// The figures beside their baselines are medians of repetitions, which a
// run interleaves.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

// Each import into a profile never used before, also across repetitions.
std::string FreshProfile(const std::string& name) {
  static int count = 0;
  return name + "_" + std::to_string(count++);
}

void ImportDay(benchmark::State& state, int granules, int details, int lines = 1) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::string text = DayText(granules, details, lines);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(platform::win::JoinPath(platform::win::DataFolder(), "TallyvaneHistory.out"));
    std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << text;
    {
      AddIn addin(FreshProfile("Day" + std::to_string(granules) + "_" + std::to_string(lines)));
      state.ResumeTiming();
      addin.import.SyncData(0);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The rows of activity items written straight into SQLite, on a
// connection set up like the store's, each write in a transaction of its
// own as a save is: the baseline of the import's writes.
class BareStore {
 public:
  explicit BareStore(const std::string& name) {
    std::string path = Root().path + "/" + FreshProfile(name) + ".sqlite";
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                 "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_id INTEGER, message_class TEXT,"
                 " subject TEXT, body TEXT, start_min INTEGER, end_min INTEGER, mileage TEXT, billing TEXT);"
                 "CREATE INDEX items_folder_start ON items(folder_id, start_min);"
                 "CREATE INDEX items_folder_end ON items(folder_id, end_min);"
                 "CREATE TABLE user_properties (item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,"
                 " position INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, text_value TEXT,"
                 " real_value REAL, PRIMARY KEY (item_id, position)) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO items (folder_id, message_class, subject, body, start_min, end_min, mileage,"
                       " billing) VALUES (5, 'IPM.Appointment.TLActivity1', ?1, '', ?2, ?3, 'No Project', ?4)",
                       -1, &item_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT INTO user_properties VALUES (?1, ?2, ?3, 1, ?4, NULL)", -1, &property_, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE items SET end_min = ?2 WHERE id = ?1", -1, &extend_, nullptr);
    sqlite3_prepare_v2(db_, "UPDATE items SET body = ?2 WHERE id = ?1", -1, &body_, nullptr);
  }
  ~BareStore() {
    for (sqlite3_stmt* statement : {item_, property_, extend_, body_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  // An item and its eight user properties; gives its id.
  int64_t Insert(const std::string& description, int64_t start, int64_t end) {
    static const char* const names[] = {"Type", "Day", "StartTime", "Project", "Description", "People", "Keyword",
                                        "ApplyPast"};
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(item_, 1, ("Microsoft Word, " + description).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(item_, 2, start);
    sqlite3_bind_int64(item_, 3, end);
    sqlite3_bind_text(item_, 4, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(item_);
    sqlite3_reset(item_);
    int64_t id = sqlite3_last_insert_rowid(db_);
    for (int p = 0; p < 8; ++p) {
      sqlite3_bind_int64(property_, 1, id);
      sqlite3_bind_int(property_, 2, p);
      sqlite3_bind_text(property_, 3, names[p], -1, SQLITE_STATIC);
      sqlite3_bind_text(property_, 4, description.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(property_);
      sqlite3_reset(property_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return id;
  }
  void Extend(int64_t id, int64_t end) { Write(extend_, id, [&] { sqlite3_bind_int64(extend_, 2, end); }); }
  void SetBody(int64_t id, const std::string& body) {
    Write(body_, id, [&] { sqlite3_bind_text(body_, 2, body.c_str(), -1, SQLITE_TRANSIENT); });
  }

 private:
  template <typename Bind>
  void Write(sqlite3_stmt* statement, int64_t id, Bind bind) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(statement, 1, id);
    bind();
    sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* item_ = nullptr;
  sqlite3_stmt* property_ = nullptr;
  sqlite3_stmt* extend_ = nullptr;
  sqlite3_stmt* body_ = nullptr;
};

// The writes a day of DayText makes, straight into a fresh bare store: an
// item for each new document, its end moved at each continuation, the
// body of the granule's first item rewritten at each detail.
void BareDay(benchmark::State& state, int granules, int details, int lines = 1) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      BareStore store("BareDay");
      std::vector<int64_t> ids(static_cast<size_t>(lines));
      std::string body;
      state.ResumeTiming();
      for (int g = 0; g < granules; ++g) {
        for (int p = 0; p < lines; ++p) {
          if (g % 4 == 0) {
            ids[static_cast<size_t>(p)] = store.Insert("\"doc" + std::to_string(g / 4) + ".doc\"", 5 * g, 5 * g + 5);
          } else {
            store.Extend(ids[static_cast<size_t>(p)], 5 * g + 5);
          }
        }
        for (int d = 0; d < details; ++d) {
          body += "\"sheet" + std::to_string(d) + ".xls\"\r\n";
          store.SetBody(ids[0], body);
        }
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The day benchmarks and their baselines: seven repetitions each, which a
// run interleaves, and their medians.
void Day(const char* name, void (*day)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, day)
      ->Iterations(1)
      ->Repetitions(7)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

void BM_TypicalDay(benchmark::State& state) { ImportDay(state, 150, 0); }
void BM_BaselineTypicalDay(benchmark::State& state) { BareDay(state, 150, 0); }
void BM_WorstDay(benchmark::State& state) { ImportDay(state, 288, 2); }
void BM_BaselineWorstDay(benchmark::State& state) { BareDay(state, 288, 2); }
void BM_WorstDayThreeLinesAGranule(benchmark::State& state) { ImportDay(state, 288, 2, 3); }
void BM_BaselineWorstDayThreeLinesAGranule(benchmark::State& state) { BareDay(state, 288, 2, 3); }

void BM_NothingNew(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << DayText(288, 2);
  AddIn addin(FreshProfile("NothingNew"));
  addin.import.SyncData(0);
  for (auto _ : state) addin.import.SyncData(0);
}
BENCHMARK(BM_NothingNew)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_CreateItem(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  AddIn addin(FreshProfile("Create"));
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
BENCHMARK(BM_CreateItem)->Iterations(2000)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_BaselineCreateItem(benchmark::State& state) {
  BareStore store("BareCreate");
  int i = 0;
  for (auto _ : state) {
    store.Insert("\"doc" + std::to_string(i % 40) + ".doc\"", 5 * i, 5 * i + 5);
    ++i;
  }
}
BENCHMARK(BM_BaselineCreateItem)
    ->Iterations(2000)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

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
  Day("BM_TypicalDay", BM_TypicalDay);
  Day("BM_BaselineTypicalDay", BM_BaselineTypicalDay);
  Day("BM_WorstDay", BM_WorstDay);
  Day("BM_BaselineWorstDay", BM_BaselineWorstDay);
  Day("BM_WorstDayThreeLinesAGranule", BM_WorstDayThreeLinesAGranule);
  Day("BM_BaselineWorstDayThreeLinesAGranule", BM_BaselineWorstDayThreeLinesAGranule);
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Typical day (medians)", "BM_TypicalDay_median", "BM_BaselineTypicalDay_median",
                        "100 ms");
    reporter.PrintRatio("Worst day", "BM_WorstDay_median", "BM_BaselineWorstDay_median", "200 ms");
    reporter.PrintRatio("Worst day at three lines a granule", "BM_WorstDayThreeLinesAGranule_median",
                        "BM_BaselineWorstDayThreeLinesAGranule_median", "200 ms");
    reporter.PrintRatio("Create one activity item", "BM_CreateItem_median", "BM_BaselineCreateItem_median", "1.5x");
  });
}
