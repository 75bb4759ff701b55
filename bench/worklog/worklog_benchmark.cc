// The granule import in process, over a store of its own and the project
// manager a session has, over 30 projects stored in the registry as each
// repetition starts (so each learns its rules afresh, one registry write a
// rule), with the baselines measured in the same run:
//  - a typical day (150 granules) and the worst day (288 granules with two
//    details each) into an empty work log; targets 100 ms and 200 ms; the
//    worst day also at three primary lines a granule, as "Slots Per
//    Granule" 3 writes it, and once more after a session that learned its
//    rules already; each with the debug log a session writes,
//    beside the same rows written straight into a store of the same
//    schema, grouped as the import commits them, with one registry write
//    of "ProjectXML" for each rule the import learns (see BareDay);
//    target 1.5x;
//  - a run that finds nothing new;
//  - each created item against a bare SQLite insert of the same rows (the
//    item, all its columns, and its nine user properties in one
//    transaction, on a connection set up like the store's); target 1.5x;
//  - resident size after 60 imported days against after 5 (reported);
//  - an older file's page whose address is 100 MB, against the same file
//    with the address cut at the bound as it is written now; target 2x,
//    with the import's peak growth of the resident size (reported).
// The figures beside their baselines are medians of repetitions, which a
// run interleaves.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_debug_log.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/projects/project_store_text.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "addin/worklog/tallyvane_work_log.h"
#include "bench/ratio_reporter.h"
#include "common/value_bound.h"
#include "platform/events/event_queue.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/locale/locale.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/session.h"
#include "platform/win/system_root.h"
#include "tests/addin_projects/fake_projects_hub.h"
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

// The 30 projects of every import, each with a keyword of a document
// of the day, stored as the settings dialog stores them; gives the text
// of "ProjectXML".
std::string StoreProjects() {
  std::string xml, list;
  for (int p = 0; p < 30; ++p) {
    const std::string n = std::to_string(p);
    xml += ProjectElement({"Project " + n, "doc" + n + ".,site" + n + ",\"mail " + n + "\"", "", "", "2", false}) + "|";
    list += (p > 0 ? "|" : "") + ("Project " + n);
  }
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "ProjectXML", xml);
  RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "Project List", list);
  return xml;
}

// The hub as a session has it: its project forwarders ask the project
// manager, loaded from the registry, which stores each rule the import
// learns; and the debug log is buffered while the import asks for it.
// The test hub keeps its projects in a map and only notes the request.
class SessionHub : public FakeWorkLogHub {
 public:
  SessionHub(std::shared_ptr<platform::outlook::Application> app, TallyvaneDebugLog& log)
      : FakeWorkLogHub(std::move(app)), log_(log) {
    manager().Initialize(&projects_, nullptr, nullptr, &log_);
    manager().InitProjects();
  }
  void SetBufferedTrace(bool buffer) override {
    FakeWorkLogHub::SetBufferedTrace(buffer);
    log_.SetBufferedTrace(buffer);
  }
  std::string WhatProject(const std::string& subject, const std::string& people) override {
    return manager().WhatProject(subject, people);
  }
  bool IsProject(const std::string& project, const std::string& subject, const std::string& people) override {
    return manager().IsProject(project, subject, people);
  }
  std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                const std::string& notSubRule, const std::string& peopleRule,
                                                const std::string& precedence, bool bcmbillable,
                                                bool addOnly) override {
    return manager().UpdateorAddProject(project, subRule, notSubRule, peopleRule, precedence, bcmbillable, addOnly);
  }
  bool UpdateorAddProjectRule(const std::string& project, const std::string& rule,
                              const std::string& people) override {
    return manager().UpdateorAddProjectRule(project, rule, people);
  }
  bool GetProjectBillableRule(const std::string& project) override {
    return manager().GetProjectBillableRule(project);
  }
  std::string GetProjectSubRule(const std::string& project) override { return manager().GetProjectSubRule(project); }
  std::string ValidateProject(const std::string& project) override { return manager().ValidateProject(project); }

 private:
  TallyvaneProjectManager& manager() { return projects_.manager; }
  TallyvaneDebugLog& log_;
  FakeProjectsHub projects_;
};

// One add-in over one profile: hub, work log and import, started as the
// hub starts them.
struct AddIn {
  explicit AddIn(const std::string& profile) {
    app = platform::outlook::Application::Open(profile);
    // The debug log a session writes, in the data folder.
    utils.Initialize(&log, "Tallyvane", app->Version());
    log.Initialize(&utils, "2.1", "WorkLogTrace1.out", "WorkLogTrace2.out", 0);
    log.Start();
    hub = std::make_unique<SessionHub>(app, log);
    hub->work_log = &work_log;
    auto ns = app->GetNamespace("MAPI");
    work_log.Initialize(hub.get(), app, ns, &log);
    import.Initialize(hub.get(), app, ns, &log);
    work_log.TallyvaneWorkLog_CreateWorkLog(true);
    work_log.LoadForms();
  }
  ~AddIn() {
    import.Terminate();
    work_log.Terminate();
    log.Terminate();
    platform::events::Clear();
  }
  std::shared_ptr<platform::outlook::Application> app;
  std::unique_ptr<FakeWorkLogHub> hub;
  TallyvaneCommonUtils utils;
  TallyvaneDebugLog log;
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

// The day's granule file holding `text`, never imported.
void WriteDay(const std::string& text) {
  fs::remove(platform::win::JoinPath(platform::win::DataFolder(), "TallyvaneHistory.out"));
  std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << text;
}

// `rules_learned`: the day was imported once before, into another profile,
// so the rules of its documents are in the registry already.
void ImportDay(benchmark::State& state, int granules, int details, int lines = 1, bool rules_learned = false) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::string text = DayText(granules, details, lines);
  const std::string name = "Day" + std::to_string(granules) + "_" + std::to_string(lines);
  for (auto _ : state) {
    state.PauseTiming();
    StoreProjects();
    if (rules_learned) {
      WriteDay(text);
      AddIn(FreshProfile(name + "_before")).import.SyncData(0);
    }
    WriteDay(text);
    {
      AddIn addin(FreshProfile(name));
      state.ResumeTiming();
      addin.import.SyncData(0);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The rows the import writes, straight into SQLite: a store made by the
// store's own schema, opened bare and set up as the store's connection is,
// every item row with all its columns and the nine user properties the
// import gives an activity (the form's eight and the description it
// imported), with its bookkeeping records. Each write stands for one save
// of the import, in one transaction a granule group as the import commits
// them: the baseline of the import's writes.
class BareStore {
 public:
  // An activity item's columns and properties as the import writes them.
  struct Row {
    std::string application;
    std::string project;
    std::string description;
    std::string body;
    int64_t start = 0;
    int64_t end = 0;
  };
  // The properties a save changed, at their positions.
  enum Changed { kProject = 1, kDescription = 2 };

  explicit BareStore(const std::string& name) {
    Root();
    const std::string profile = FreshProfile(name);
    int64_t folder = 0;
    {
      auto session = platform::outlook::Session::Open(profile);
      folder = *platform::outlook::DefaultFolderId(session->db(), platform::outlook::kFolderCalendar);
    }
    folder_ = folder;
    const std::string path = Root().path + "/sysroot/profiles/" + profile + "/store.sqlite";
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    // Every column but the id, in the schema's order, which BindItem binds.
    std::string columns, values;
    sqlite3_stmt* names = Prepare("SELECT name FROM pragma_table_info('items') WHERE name != 'id' ORDER BY cid");
    for (int n = 1; sqlite3_step(names) == SQLITE_ROW; ++n) {
      columns += (n > 1 ? "," : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)));
      values += (n > 1 ? ",?" : "?") + std::to_string(n);
    }
    sqlite3_finalize(names);
    item_ = Prepare(("INSERT INTO items (" + columns + ") VALUES (" + values + ")").c_str());
    rewrite_ = Prepare(("UPDATE items SET (" + columns + ") = (" + values + ") WHERE id = ?29").c_str());
    property_text_ = Prepare("UPDATE user_properties SET text_value = ?3 WHERE item_id = ?1 AND position = ?2");
    // An item's properties in one statement, as the store inserts them.
    std::string rows;
    for (int row = 0; row < kProperties; ++row) {
      rows += row == 0 ? "(" : ",(";
      for (int column = 1; column <= 6; ++column) rows += "?" + std::to_string(row * 6 + column) + (column < 6 ? "," : ")");
    }
    properties_ = Prepare(("INSERT INTO user_properties VALUES " + rows).c_str());
    record_ = Prepare("INSERT OR REPLACE INTO records(name, value) VALUES (?1, ?2)");
  }
  ~BareStore() {
    for (sqlite3_stmt* statement : {item_, rewrite_, property_text_, properties_, record_}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
  }

  void Begin() { sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
  void Commit() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
  // The import's bookkeeping records of a group ending at `group_end`.
  void Record(int64_t group_end) {
    for (const char* name : {"TallyvaneHistory.out", "TallyvaneHistory.out in moments"}) {
      sqlite3_bind_text(record_, 1, name, -1, SQLITE_STATIC);
      sqlite3_bind_text(record_, 2, ("20240311_" + std::to_string(group_end)).c_str(), -1, SQLITE_TRANSIENT);
      Run(record_);
    }
  }
  // The store's log synced, as the import has it before its bookkeeping
  // file follows the store.
  void Sync() {
    sqlite3_file* log = nullptr;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (log != nullptr && log->pMethods != nullptr) log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
  }

  // A new activity and its properties; gives its id.
  int64_t Insert(const Row& row) {
    BindItem(item_, row);
    Run(item_);
    const int64_t id = sqlite3_last_insert_rowid(db_);
    WriteProperties(id, row);
    return id;
  }
  // The item's row written again, and the properties `changed` names.
  void Rewrite(int64_t id, const Row& row, int changed) {
    BindItem(rewrite_, row);
    sqlite3_bind_int64(rewrite_, 29, id);
    Run(rewrite_);
    // Project, Description and the imported description, at their positions.
    if (changed & kProject) SetText(id, 3, row.project);
    if (changed & kDescription) {
      SetText(id, 4, row.description);
      SetText(id, 8, row.description);
    }
  }

 private:
  static constexpr int kProperties = 9;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    return statement;
  }
  static void Run(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
  void SetText(int64_t id, int position, const std::string& text) {
    sqlite3_bind_int64(property_text_, 1, id);
    sqlite3_bind_int(property_text_, 2, position);
    sqlite3_bind_text(property_text_, 3, text.c_str(), -1, SQLITE_TRANSIENT);
    Run(property_text_);
  }
  // Every column as the import's activity items have them.
  void BindItem(sqlite3_stmt* s, const Row& row) {
    const std::string subject =
        (row.project == "No Project" ? "" : "[" + row.project + "] ") + row.application + ", " + row.description;
    int i = 0;
    auto text = [&](const std::string& v) { sqlite3_bind_text(s, ++i, v.c_str(), -1, SQLITE_TRANSIENT); };
    auto number = [&](int64_t v) { sqlite3_bind_int64(s, ++i, v); };
    auto real = [&](double v) { sqlite3_bind_double(s, ++i, v); };
    number(folder_);
    text("IPM.Appointment.TLActivity1");
    text(subject);
    text(row.body);
    text("");
    number(row.start);
    number(row.end);
    for (int flag = 0; flag < 4; ++flag) number(0);
    text(row.project);
    text(row.description);
    for (int empty = 0; empty < 4; ++empty) text("");
    real(949998.0);
    text("");
    text("");
    for (int64_t recurrence : {0, 1, 0, 0, 0, 0}) number(recurrence);
    real(0.0);
    real(950362.0);
  }
  void WriteProperties(int64_t id, const Row& row) {
    char at[8];
    std::snprintf(at, sizeof at, "%02d:%02d", static_cast<int>(row.start / 60 % 24), static_cast<int>(row.start % 60));
    const struct {
      const char* name;
      int type;
      std::string text;
      double real;
    } properties[kProperties] = {{"Type", 1, row.application, 0},
                                 {"Day", 5, "", 45362.0},
                                 {"StartTime", 1, at, 0},
                                 {"Project", 1, row.project, 0},
                                 {"Description", 1, row.description, 0},
                                 {"People", 1, "", 0},
                                 {"Keyword", 1, "<word or phrase to match an activity to this project>", 0},
                                 {"ApplyPast", 6, "", 0},
                                 {"ImportedDescription", 1, row.description, 0}};
    int i = 0;
    for (int position = 0; position < kProperties; ++position) {
      const auto& p = properties[position];
      sqlite3_bind_int64(properties_, ++i, id);
      sqlite3_bind_int(properties_, ++i, position);
      sqlite3_bind_text(properties_, ++i, p.name, -1, SQLITE_STATIC);
      sqlite3_bind_int(properties_, ++i, p.type);
      if (p.type == 1) {
        sqlite3_bind_text(properties_, ++i, p.text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_null(properties_, ++i);
      } else {
        sqlite3_bind_null(properties_, ++i);
        sqlite3_bind_double(properties_, ++i, p.real);
      }
    }
    Run(properties_);
  }

  sqlite3* db_ = nullptr;
  int64_t folder_ = 0;
  sqlite3_stmt* item_ = nullptr;
  sqlite3_stmt* rewrite_ = nullptr;
  sqlite3_stmt* property_text_ = nullptr;
  sqlite3_stmt* properties_ = nullptr;
  sqlite3_stmt* record_ = nullptr;
};

// The project the import finds for a document: the stored project whose
// keyword "docN." the document's name holds.
std::string ProjectOf(int document) { return document < 30 ? "Project " + std::to_string(document) : "No Project"; }

// The writes an import of a day of DayText makes, as the import makes
// them, straight into a fresh bare store. The day's last granule is left
// for a later import, as the import leaves the last granule of a day the
// tracker may still write. One transaction a granule: an item for each new
// document, its row written again at each continuation; a detail goes to
// the granule's spreadsheet item (its first item when it has none), whose
// row it writes again with the detail in its body. The first detail of a
// granule gives that item the description "including: ..." and the
// project of the detail, none; the continuation after it gives the
// document's back: those saves write the Project, Description and imported
// description properties too. Then the last bookkeeping records, and the
// store's log synced. `learns_rules`: each new document of a project gives
// that project a keyword, and "ProjectXML" is written with it, one
// registry write a rule, as an import whose rules were not learned before
// must write them.
void BareDay(benchmark::State& state, int granules, int details, int lines = 1, bool learns_rules = false) {
  static const char* const kApplications[] = {"Microsoft Word", "Microsoft Excel", "Microsoft Powerpoint"};
  struct Activity {
    int64_t id = 0;
    BareStore::Row row;
    std::string project;      // its document's
    std::string description;  // its document's
  };
  const std::string including = "including: \"sheet0.xls\"";
  // The spreadsheet's primary line is the second of a granule.
  const size_t detailed = lines > 1 ? 1 : 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string projects = StoreProjects();
    {
      BareStore store("BareDay");
      std::vector<Activity> activities(static_cast<size_t>(lines));
      const int64_t first = granules * 5 + 8 * 60 > 1440 ? 0 : 8 * 60;
      state.ResumeTiming();
      for (int g = 0; g + 1 < granules; ++g) {
        const int64_t start = first + 5 * g, end = start + 5;
        store.Begin();
        for (size_t p = 0; p < activities.size(); ++p) {
          Activity& a = activities[p];
          if (g % 4 == 0) {
            const int document = g / 4;
            a.project = ProjectOf(document);
            a.description = "\"doc" + std::to_string(document) + kPrograms[p].extension + "\"";
            a.row = {kApplications[p], a.project, a.description, "", start, end};
            a.id = store.Insert(a.row);
            if (learns_rules && a.project != "No Project") {
              projects += ",\"" + a.row.application + ", " + a.description + "\"";
              RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "ProjectXML", projects);
            }
          } else {
            const int changed = (a.row.project != a.project ? BareStore::kProject : 0) |
                                (a.row.description != a.description ? BareStore::kDescription : 0);
            a.row.project = a.project;
            a.row.description = a.description;
            a.row.end = end;
            store.Rewrite(a.id, a.row, changed);
          }
        }
        Activity& item = activities[detailed];
        for (int d = 0; d < details; ++d) {
          int changed = 0;
          if (d == 0) {
            changed = (item.row.project != "No Project" ? BareStore::kProject : 0) | BareStore::kDescription;
            item.row.project = "No Project";
            item.row.description = including;
          }
          std::string list;
          for (int listed = 0; listed < (g == 0 ? d + 1 : details); ++listed) {
            list += "\r\n\"sheet" + std::to_string(listed) + ".xls\"";
          }
          item.row.body = "Your activities include: \r\n" + list + "\r\n";
          store.Rewrite(item.id, item.row, changed);
        }
        store.Record(end * 60);
        store.Commit();
      }
      store.Begin();
      store.Record((first + 5 * (granules - 1)) * 60);
      store.Commit();
      store.Sync();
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
void BM_BaselineTypicalDay(benchmark::State& state) { BareDay(state, 150, 0, 1, true); }
void BM_WorstDay(benchmark::State& state) { ImportDay(state, 288, 2); }
void BM_BaselineWorstDay(benchmark::State& state) { BareDay(state, 288, 2, 1, true); }
void BM_BaselineWorstDayRulesLearned(benchmark::State& state) { BareDay(state, 288, 2); }
void BM_WorstDayRulesLearned(benchmark::State& state) { ImportDay(state, 288, 2, 1, true); }
void BM_WorstDayThreeLinesAGranule(benchmark::State& state) { ImportDay(state, 288, 2, 3); }
void BM_BaselineWorstDayThreeLinesAGranule(benchmark::State& state) { BareDay(state, 288, 2, 3, true); }

void BM_NothingNew(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::ofstream(GranuleFile(platform::locale::Today()), std::ios::binary) << DayText(288, 2);
  StoreProjects();
  AddIn addin(FreshProfile("NothingNew"));
  addin.import.SyncData(0);
  for (auto _ : state) addin.import.SyncData(0);
}
BENCHMARK(BM_NothingNew)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_CreateItem(benchmark::State& state) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  StoreProjects();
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

// The same items as BM_CreateItem makes, each in its own transaction; the
// first item of a project's document teaches that project its rule, one
// registry write of "ProjectXML" each, as the work log's save does.
void BM_BaselineCreateItem(benchmark::State& state) {
  std::string projects = StoreProjects();
  BareStore store("BareCreate");
  int i = 0;
  for (auto _ : state) {
    store.Begin();
    const int document = i % 40;
    const BareStore::Row row{"Microsoft Word", ProjectOf(document), "\"doc" + std::to_string(document) + ".doc\"", "",
                             5 * i, 5 * i + 5};
    store.Insert(row);
    store.Commit();
    if (i < 40 && row.project != "No Project") {
      projects += ",\"" + row.application + ", " + row.description + "\"";
      RegistryWriteString(HKEY_CURRENT_USER, kProductKey, "ProjectXML", projects);
    }
    ++i;
  }
}
BENCHMARK(BM_BaselineCreateItem)
    ->Iterations(2000)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What the process's resident size grew to at most since the last
// ResetPeak, in KiB, from the kernel's high-water mark.
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A granule file of an older build, from before values had a bound: one
// page whose address is `address_bytes` long, its granule followed by one
// of Word. The import reads the page's line; its address is cut as it is
// read. The baseline is the same file as the granularizer writes it now,
// the address cut at the bound. Reports the import's peak growth of the
// resident size.
void ImportLongAddress(benchmark::State& state, bool cut_as_written_now) {
  Root();
  platform::locale::ScopedLocale locale(platform::locale::UsEnglish());
  std::string address = "https://example.com/?" + std::string(size_t{100} << 20, 'q');
  if (cut_as_written_now) address = boundedValue(address);
  const std::string text = "<header></header>\n<slot><StartTime>28800</StartTime><EndTime>29100</EndTime>"
                           "<AppType>6</AppType><KeyEntry>1</KeyEntry><URL>" + address +
                           "</URL><WindowText>Huge - Mozilla Firefox</WindowText></slot>\n" + Slot(29100, 29400, 0, "");
  address.clear();
  address.shrink_to_fit();
  StoreProjects();
  long grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteDay(text);
    {
      AddIn addin(FreshProfile("LongAddress"));
      ResetPeak();
      const long before = StatusKiB("VmRSS");
      state.ResumeTiming();
      addin.import.SyncData(0);
      state.PauseTiming();
      grown = std::max(grown, StatusKiB("VmHWM") - before);
    }
    state.ResumeTiming();
  }
  state.counters["peak_growth_MiB"] = static_cast<double>(grown) / 1024;
}
void BM_LongAddress(benchmark::State& state) { ImportLongAddress(state, false); }
void BM_BaselineLongAddress(benchmark::State& state) { ImportLongAddress(state, true); }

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
    StoreProjects();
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
  Day("BM_WorstDayRulesLearned", BM_WorstDayRulesLearned);
  Day("BM_BaselineWorstDayRulesLearned", BM_BaselineWorstDayRulesLearned);
  Day("BM_WorstDayThreeLinesAGranule", BM_WorstDayThreeLinesAGranule);
  Day("BM_LongAddress", BM_LongAddress);
  Day("BM_BaselineLongAddress", BM_BaselineLongAddress);
  Day("BM_BaselineWorstDayThreeLinesAGranule", BM_BaselineWorstDayThreeLinesAGranule);
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Typical day (medians)", "BM_TypicalDay_median", "BM_BaselineTypicalDay_median",
                        "100 ms, 1.5x");
    reporter.PrintRatio("Worst day", "BM_WorstDay_median", "BM_BaselineWorstDay_median", "200 ms, 1.5x");
    reporter.PrintRatio("Worst day, its rules learned before", "BM_WorstDayRulesLearned_median",
                        "BM_BaselineWorstDayRulesLearned_median", "200 ms, 1.5x");
    reporter.PrintRatio("Worst day at three lines a granule", "BM_WorstDayThreeLinesAGranule_median",
                        "BM_BaselineWorstDayThreeLinesAGranule_median", "200 ms");
    reporter.PrintRatio("Create one activity item", "BM_CreateItem_median", "BM_BaselineCreateItem_median", "1.5x");
    reporter.PrintRatio("A page whose address is 100 MB, from an older file", "BM_LongAddress_median",
                        "BM_BaselineLongAddress_median", "2x");
  });
}
