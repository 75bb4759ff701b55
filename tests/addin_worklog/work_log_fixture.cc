/*
 * Runs the work log for a test and takes it down again. The constructor fixes the clock, copies
 * the form and list-view files from the source tree into an install folder, names that folder in
 * the machine registry, empties the message-box and event queues, then calls Start. Start makes
 * the session, hub, work log and import, and initializes both against the MAPI namespace. Stop
 * undoes this in reverse, so Restart starts again over the same store. The other helpers write
 * granule files and read the log back as rows.
 */
#include "tests/addin_worklog/work_log_fixture.h"

#include <algorithm>
#include <fstream>

#include "addin-shared/product_key.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/worklog/worklog_makers.h"
#include "platform/events/event_queue.h"
#include "platform/locale/date_format.h"
#include "platform/ui/message_box.h"
#include "tests/addin_hub/made_by_maker.h"

WorkLogTest::WorkLogTest() {
  SetNow(2024, 3, 11, 18, 0, 0);
  install_ = std::filesystem::path(Temp()).parent_path() / "install";
  std::filesystem::create_directories(install_);
  for (const char* name : {"WorkLogForm.oft", "WorkLogCategoryView.xml"}) {
    std::filesystem::copy_file(std::filesystem::path(TV_SOURCE_DIR) / "resources" / name, install_ / name);
  }
  // The work log finds the form and view through this value, so a test may rewrite either file
  // through InstallFile and see the change after Restart.
  RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", install_.string());
  platform::ui::ResetMessageBoxes();
  platform::events::Clear();
  Start();
}

WorkLogTest::~WorkLogTest() {
  Stop();
  platform::events::Clear();
  platform::ui::ResetMessageBoxes();
}

void WorkLogTest::Start() {
  app = platform::outlook::Application::Open("Test");
  hub = std::make_unique<FakeWorkLogHub>(app);
  work_log = MadeByMaker<TallyvaneWorkLog>(AddWorkLogMakers, &ServiceMakers::work_log);
  import = MadeByMaker<TallyvaneDataHandler>(AddWorkLogMakers, &ServiceMakers::data_handler);
  // The hub points at the work log before either Initialize call runs.
  hub->work_log = work_log.get();
  auto ns = app->GetNamespace("MAPI");
  work_log->Initialize(hub.get(), app, ns, &hub->log);
  import->Initialize(hub.get(), app, ns, &hub->log);
  work_log->TallyvaneWorkLog_CreateWorkLog(true);
  work_log->LoadForms();
}

void WorkLogTest::Stop() {
  // The null checks let Stop run twice, as when a test stops and the destructor stops again; the
  // pointers are then reset in the reverse order of their creation.
  if (import) import->Terminate();
  if (work_log) work_log->Terminate();
  import.reset();
  work_log.reset();
  hub.reset();
  app.reset();
  platform::events::Clear();
}

void WorkLogTest::Restart() {
  Stop();
  Start();
}

std::string WorkLogTest::InstallFile(const std::string& name) const { return (install_ / name).string(); }

std::string WorkLogTest::Line(int start, int end, const std::string& elements) {
  return "<slot><StartTime>" + std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
         "</EndTime>" + elements + "</slot>";
}

std::string WorkLogTest::Word(int start, int end, const std::string& document, const std::string& more) {
  return Line(start, end, "<AppType>2</AppType><KeyEntry>1</KeyEntry><WordDocName>" + document + "</WordDocName>" + more);
}

std::string WorkLogTest::GranuleFile(Date day) const {
  return DataFile("tracker_granules" + platform::locale::FormatDate(day, "yyyymmdd") + ".out");
}

void WorkLogTest::WriteGranules(Date day, const std::vector<std::string>& lines, bool append) {
  // Every day's lines are kept, so each call rewrites the whole file: writing A, then B with
  // append, gives the header, A and B; without append, only the header and B.
  std::vector<std::string>& written = granule_lines_[day];
  if (!append) written.clear();
  written.insert(written.end(), lines.begin(), lines.end());
  std::ofstream out(GranuleFile(day), std::ios::binary | std::ios::trunc);
  out << "<header></header>\n";
  for (const auto& line : written) out << line << "\n";
  if (day == today() && !writing_) writing_.emplace();
  // This trailing 23:55 line is written after the kept lines and never stored with them, so each
  // rewrite holds it exactly once, as the last line.
  if (day == today()) out << Line(86100, 86400, "<AppType>8</AppType><WindowText>still written - Notepad</WindowText>") << "\n";
}

std::string WorkLogTest::History() const { return ReadFile(DataFile("TallyvaneHistory.out")); }

std::vector<std::shared_ptr<platform::outlook::AppointmentItem>> WorkLogTest::LogItems() {
  std::vector<std::shared_ptr<platform::outlook::AppointmentItem>> items;
  auto all = Folder()->Items();
  // Items are read by their 1-based index; the stable sort keeps store order among items with the
  // same start.
  for (int i = 1; i <= all->Count(); ++i) items.push_back(platform::outlook::AsAppointmentItem(all->Item(i)));
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->Start() < b->Start(); });
  return items;
}

std::vector<WorkLogTest::Row> WorkLogTest::Rows() {
  std::vector<Row> rows;
  for (const auto& item : LogItems()) {
    auto project = item->UserProperties()->Item("Project");
    rows.push_back({item->Subject(), platform::locale::FormatDate(item->Start(), "hh:mm"),
                    platform::locale::FormatDate(item->End(), "hh:mm"),
                    project ? platform::outlook::VariantText(project->Value()) : "<none>"});
  }
  return rows;
}

std::ostream& operator<<(std::ostream& out, const WorkLogTest::Row& row) {
  return out << "{" << row.subject << ", " << row.start << "-" << row.end << ", " << row.project << "}";
}
