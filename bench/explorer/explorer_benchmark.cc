// The window integration in an in-process host session with the built
// add-in loaded from its registration, each event beside the same session
// without the add-in, measured in the same run (medians of 9 repetitions):
//  - SelectionChange in an explorer showing a work log of 1,000 activity
//    items, one item selected, no report due, Outlook version 11 (so the
//    side-by-side rule runs). Target: 1 ms.
//  - FolderSwitch into the work log with nothing to import and out again
//    (two switches an iteration). Target: 1 ms each.
//  - Opening an explorer whose command bars the add-in builds, with 50
//    projects in its project box, against opening one and adding the same
//    17 controls straight through the command bars. Target: 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/events/event_queue.h"
#include "platform/host/host_session.h"
#include "platform/locale/automation_date.h"
#include "platform/office/add_in_loader.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/win/clock.h"
#include "tests/addin_shared/product_values.h"

namespace {

namespace fs = std::filesystem;
namespace ol = platform::outlook;
namespace office = platform::office;

constexpr int kActivities = 1000;
constexpr int kProjects = 50;
constexpr char kProfile[] = "Bench";
constexpr char kVersion11[] = "11.0.0.8312";

// One session of the host on the benchmark's profile, started, with or
// without the add-in.
class Session {
 public:
  explicit Session(bool with_add_in) {
    if (with_add_in) {
      office::RegisterLibrary(TALLYVANE_ADDIN_PATH);
    } else {
      office::UnregisterLibrary(TALLYVANE_ADDIN_PATH);
    }
    platform::host::HostOptions options;
    options.profile = kProfile;
    options.host_version = kVersion11;
    host_ = std::make_unique<platform::host::HostSession>(options, out_);
    host_->Start();
    platform::events::Drain();
  }
  ~Session() { host_->Stop(); }

  ol::Application& app() { return host_->app(); }
  std::shared_ptr<ol::Explorer> explorer() { return app().Explorers()->Item(1); }
  std::shared_ptr<ol::MAPIFolder> calendar() { return host_->ns().GetDefaultFolder(9); }
  std::shared_ptr<ol::MAPIFolder> inbox() { return host_->ns().GetDefaultFolder(6); }
  // The work log, which the add-in made when the store was prepared.
  std::shared_ptr<ol::MAPIFolder> work_log() { return calendar()->Folders()->Item("Tallyvane"); }

 private:
  std::ostringstream out_;
  std::unique_ptr<platform::host::HostSession> host_;
};

// A system root with the add-in installed, 50 projects, and a store whose
// work log holds 1,000 activity items, ten days of a hundred.
struct BenchRoot {
  BenchRoot() {
    std::string pattern = (fs::temp_directory_path() / "tv-explorer-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    fs::create_directories(path + "/tmp");
    ::setenv("TALLYVANE_SYSROOT", path.c_str(), 1);
    ::setenv("TMP", (path + "/tmp").c_str(), 1);
    platform::win::clock::UseManual(int64_t{1710180000} * 1000000);  // 2024-03-11 18:00 UTC
    fs::copy(fs::path(TV_SOURCE_DIR) / "resources", path + "/install", fs::copy_options::recursive);
    SetProductText(HKEY_LOCAL_MACHINE, "Install Directory", path + "/install");
    std::string projects;
    for (int p = 0; p < kProjects; ++p) {
      projects += "<project><name>Project " + std::to_string(p) +
                  "</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules></notsubjrules>"
                  "<precedence>2</precedence></project>|";
    }
    SetProductText(HKEY_CURRENT_USER, "ProjectXML", projects);

    Session session(true);
    auto items = session.work_log()->Items();
    for (int i = 0; i < kActivities; ++i) {
      auto item = ol::AsAppointmentItem(items->Add("IPM.Appointment.TLActivity1"));
      const auto start = platform::locale::AddMinutes(platform::locale::FromParts(2024, 3, 1 + i / 100, 8, 0, 0),
                                                      5 * (i % 100));
      item->SetSubject("Microsoft Word, \"Document " + std::to_string(i) + ".doc\"");
      item->SetStart(start);
      item->SetEnd(platform::locale::AddMinutes(start, 5));
      item->Save();
    }
    platform::events::Drain();
  }
  ~BenchRoot() { fs::remove_all(path); }
  std::string path;
};

BenchRoot& Root() {
  static BenchRoot root;
  return root;
}

void SelectionChange(benchmark::State& state, bool with_add_in) {
  Root();
  Session session(with_add_in);
  auto explorer = session.explorer();
  auto log = session.work_log();
  explorer->SetCurrentFolder(log);
  platform::events::Drain();
  auto items = log->Items();
  std::shared_ptr<ol::Item> picks[2] = {items->Item(kActivities / 2), items->Item(kActivities / 2 + 1)};
  int turn = 0;
  for (auto _ : state) {
    explorer->SetSelection({picks[turn ^= 1]});
    platform::events::Drain();
  }
}
void BM_SelectionChange(benchmark::State& state) { SelectionChange(state, true); }
void BM_BaselineSelectionChange(benchmark::State& state) { SelectionChange(state, false); }

void FolderSwitch(benchmark::State& state, bool with_add_in) {
  Root();
  Session session(with_add_in);
  auto explorer = session.explorer();
  auto log = session.work_log();
  auto inbox = session.inbox();
  for (auto _ : state) {
    explorer->SetCurrentFolder(log);
    platform::events::Drain();
    explorer->SetCurrentFolder(inbox);
    platform::events::Drain();
  }
}
void BM_FolderSwitchInAndOut(benchmark::State& state) { FolderSwitch(state, true); }
void BM_BaselineFolderSwitchInAndOut(benchmark::State& state) { FolderSwitch(state, false); }

// The explorer's controls as the add-in makes them: its menu in front of
// Help (six entries, a help menu of four, one more entry) and four
// controls in front of the help button, the project box filled.
void AddControlsDirectly(ol::Explorer& explorer, int number) {
  const std::string n = std::to_string(number);
  auto bars = explorer.CommandBars();
  auto menu = bars->Item("Menu Bar")->Controls();
  auto add_button = [&](const std::shared_ptr<office::CommandBarControls>& controls, const std::string& caption,
                        std::optional<int> before = std::nullopt) {
    auto control = controls->Add(office::kControlButton, std::nullopt, std::nullopt, before, true);
    control->SetCaption(caption);
    control->SetTag(caption + n);
    control->SetVisible(true);
    return control;
  };
  auto product = menu->Add(office::kControlPopup, std::nullopt, std::nullopt, menu->Count(), true);
  product->SetCaption("&Tallyvane");
  product->SetTag("&Tallyvane" + n);
  auto entries = std::dynamic_pointer_cast<office::CommandBarPopup>(product)->Controls();
  for (const char* caption : {"Refre&sh Tallyvane", "View Activities in a &Calendar", "View Activities in a &List",
                              "Se&ttings...", "Set Project for &Activities...", "Create &Reports..."}) {
    add_button(entries, caption);
  }
  auto help = entries->Add(office::kControlPopup, std::nullopt, std::nullopt, std::nullopt, true);
  help->SetCaption("&Help");
  auto help_entries = std::dynamic_pointer_cast<office::CommandBarPopup>(help)->Controls();
  for (const char* caption : {"Tallyvane &Help", "&Check for Updates", "&Report a Problem", "&About Tallyvane"}) {
    add_button(help_entries, caption);
  }
  add_button(entries, "View Tallyvane Quick Start &Guide");

  auto standard = bars->Item("Standard")->Controls();
  const int before = standard->Count();
  add_button(standard, "&Unselect all", before);
  auto combo = std::dynamic_pointer_cast<office::CommandBarComboBox>(
      standard->Add(office::kControlComboBox, std::nullopt, std::nullopt, before, true));
  combo->SetCaption("&Project: ");
  combo->AddItem("Set Tallyvane project");
  for (int p = 0; p < kProjects; ++p) combo->AddItem("Project " + std::to_string(p));
  combo->AddItem("No Project");
  add_button(standard, "", before);
  add_button(standard, "Refre&sh Tallyvane", before);
}

void OpenExplorer(benchmark::State& state, bool with_add_in) {
  Root();
  Session session(with_add_in);
  auto inbox = session.inbox();
  int number = 1;
  for (auto _ : state) {
    auto explorer = session.app().Explorers()->Add(inbox);
    if (!with_add_in) AddControlsDirectly(*explorer, ++number);
    platform::events::Drain();
    state.PauseTiming();
    explorer->Close();
    platform::events::Drain();
    state.ResumeTiming();
  }
}
void BM_OpenExplorerWithBars(benchmark::State& state) { OpenExplorer(state, true); }
void BM_BaselineOpenExplorerWithDirectControls(benchmark::State& state) { OpenExplorer(state, false); }

#define TV_MEDIAN_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)->MinTime(0.05)->Repetitions(9)->ReportAggregatesOnly(true)
TV_MEDIAN_BENCHMARK(BM_SelectionChange);
TV_MEDIAN_BENCHMARK(BM_BaselineSelectionChange);
TV_MEDIAN_BENCHMARK(BM_FolderSwitchInAndOut);
TV_MEDIAN_BENCHMARK(BM_BaselineFolderSwitchInAndOut);
TV_MEDIAN_BENCHMARK(BM_OpenExplorerWithBars);
TV_MEDIAN_BENCHMARK(BM_BaselineOpenExplorerWithDirectControls);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("SelectionChange, 1,000 items shown (median)", "BM_SelectionChange_median",
                        "BM_BaselineSelectionChange_median", "1 ms");
    reporter.PrintRatio("FolderSwitch into the work log and out (median)", "BM_FolderSwitchInAndOut_median",
                        "BM_BaselineFolderSwitchInAndOut_median", "1 ms each, 2 ms the pair");
    reporter.PrintRatio("An explorer opened with its command bars (median)", "BM_OpenExplorerWithBars_median",
                        "BM_BaselineOpenExplorerWithDirectControls_median", "5 ms");
  });
}
