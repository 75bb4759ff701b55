// The hub's start-up and its window events, each beside the same session
// without the add-in, measured in the same run; the add-in's share is
// printed at the end.
//  - Start-up: from the connection through the second stage, with three
//    explorers, 100 projects in "ProjectXML" and 62 days of tracker files
//    in the data folder. Target: 100 ms.
//  - One event with 10 item-window handlers listed: a new appointment
//    window (with its old-file clean-up), its close, an explorer's
//    Activate. Target: 0.05 ms of add-in time each (the debug log keeps
//    its file open and writes a line with one call).
// The services are absent here (each step logs "not built"): what is
// measured is the hub's own work. Window handlers are small stand-ins that
// register and report their close as the real ones do.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addin-shared/host_calls.h"
#include "addin/hub/connect.h"
#include "addin/hub/tallyvane_main.h"
#include "addin/core/tallyvane_utils.h"
#include "bench/ratio_reporter.h"
#include "platform/events/event_queue.h"
#include "platform/fso/file_times.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/outlook.h"
#include "platform/win/clock.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_registry.h"

namespace {

namespace ol = platform::outlook;

struct TempRoot {
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-hub-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(path + "/tmp");
    ::setenv("TALLYVANE_SYSROOT", path.c_str(), 1);
    ::setenv("TMP", (path + "/tmp").c_str(), 1);
    platform::win::clock::UseManual(int64_t{1231146000} * 1000000);  // 2009-01-05
    Seed();
  }
  ~TempRoot() { std::filesystem::remove_all(path); }

  // 100 projects and 62 days of slot and granule files.
  void Seed() {
    std::string xml = "<Projects>";
    for (int i = 0; i < 100; ++i) {
      xml += "<Project><Name>Project " + std::to_string(i) + "</Name><Subject>key" + std::to_string(i) +
             "</Subject><Precedence>2</Precedence></Project>";
    }
    xml += "</Projects>";
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    RegSetValueExA(key, "ProjectXML", 0, REG_SZ, reinterpret_cast<const BYTE*>(xml.c_str()),
                   static_cast<DWORD>(xml.size() + 1));
    RegCloseKey(key);
    const std::string data = platform::win::DataFolder();
    std::filesystem::create_directories(data);
    for (int day = 0; day < 62; ++day) {
      const double date = platform::locale::AddDays(platform::locale::FromParts(2008, 11, 5), day);
      auto parts = platform::locale::Split(date);
      char stamp[16];
      std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", parts.year, parts.month, parts.day);
      for (const char* kind : {"tracker_slots", "tracker_granules"}) {
        const std::string file = data + "/" + kind + stamp + ".out";
        std::ofstream(file) << "<Slot/>\n";
        platform::fso::SetDateCreated(file, date);
      }
    }
  }
  std::string path;
};

TempRoot& Root() {
  static TempRoot root;
  return root;
}

class Handler : public ExplorerWrapper, public InspectorWrapper {
 public:
  void Initialize(LogSink*, WindowsHub* main, std::shared_ptr<ol::Explorer> explorer, int32_t) override {
    mExplorer = explorer;
    close_ = explorer->OnClose.Subscribe([this, main] {
      HostCall call(main->Calls());
      main->RemoveExplorer(this);
    });
  }
  void Initialize(LogSink*, WindowsHub* main, std::shared_ptr<ol::Inspector> inspector,
                  std::shared_ptr<ol::AppointmentItem> item, int32_t) override {
    item_ = item != nullptr ? item : std::dynamic_pointer_cast<ol::AppointmentItem>(inspector->CurrentItem());
    close_ = inspector->OnClose.Subscribe([this, main] {
      HostCall call(main->Calls());
      main->RemoveInspector(this);
    });
  }
  void CreateToolbars() override {}
  void RefreshExplorer() override {}
  void SuspendorResumeEvents(bool) override {}
  std::shared_ptr<ol::AppointmentItem> GetItem() override { return item_; }
  void UpdateProjectDropdown() override {}
  void AskToSaveChanges() override {}
  void Terminate() override { close_.Reset(); }

 private:
  std::shared_ptr<ol::AppointmentItem> item_;
  ol::Subscription close_;
};

ServiceMakers Handlers() {
  ServiceMakers makers;
  makers.explorer = [] { return std::make_shared<Handler>(); };
  makers.inspector = [] { return std::make_shared<Handler>(); };
  return makers;
}

std::shared_ptr<ol::Application> OpenSession(const std::string& profile) {
  Root();
  auto app = ol::Application::Open(profile);
  auto calendar = app->GetNamespace("MAPI")->GetDefaultFolder(9);
  for (int i = 0; i < 3; ++i) app->Explorers()->Add(calendar);
  return app;
}

void Connect(::Connect& connect, const std::shared_ptr<ol::Application>& app) {
  platform::office::Custom custom;
  connect.OnConnection(app, platform::office::ConnectMode::kStartup,
                       std::make_shared<platform::office::AddInInst>("Tallyvane.Connect", ""), custom);
  connect.OnStartupComplete(custom);
}

void StartUp(benchmark::State& state, bool with_add_in) {
  for (auto _ : state) {
    state.PauseTiming();
    auto app = OpenSession("StartUp");
    ::Connect connect(Handlers());
    state.ResumeTiming();
    if (with_add_in) Connect(connect, app);
    app->OnMapiLogonComplete.Fire();
    platform::events::Drain();
    state.PauseTiming();
    platform::office::Custom custom;
    connect.OnDisconnection(platform::office::RemoveMode::kHostShutdown, custom);
    for (auto& e : app->Explorers()->Enumerate()) e->Close();
    state.ResumeTiming();
  }
}
void BM_StartUp(benchmark::State& state) { StartUp(state, true); }
void BM_BaselineStartUp(benchmark::State& state) { StartUp(state, false); }
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BaselineStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

// A running session with 10 appointment windows open, with or without the
// add-in.
struct EventSession {
  explicit EventSession(bool with_add_in) : app(OpenSession(with_add_in ? "EventsOn" : "EventsOff")) {
    if (with_add_in) Connect(connect, app);
    app->OnMapiLogonComplete.Fire();
    auto items = app->GetNamespace("MAPI")->GetDefaultFolder(9)->Items();
    for (int i = 0; i < 11; ++i) {
      auto item = items->Add();
      item->SetSubject("Open " + std::to_string(i));
      item->Save();
      if (i < 10) windows.push_back(item->Display());
      else extra = item;
    }
    platform::events::Drain();
  }
  ~EventSession() {
    platform::office::Custom custom;
    connect.OnDisconnection(platform::office::RemoveMode::kHostShutdown, custom);
  }
  ::Connect connect{Handlers()};
  std::shared_ptr<ol::Application> app;
  std::vector<std::shared_ptr<ol::Inspector>> windows;
  std::shared_ptr<ol::Item> extra;
};

void OpenAndClose(benchmark::State& state, bool with_add_in) {
  EventSession session(with_add_in);
  for (auto _ : state) {
    auto window = session.extra->Display();
    window->Close(1);
    platform::events::Drain();
  }
}
void BM_NewInspectorAndClose(benchmark::State& state) { OpenAndClose(state, true); }
void BM_BaselineNewInspectorAndClose(benchmark::State& state) { OpenAndClose(state, false); }
BENCHMARK(BM_NewInspectorAndClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineNewInspectorAndClose)->Unit(benchmark::kMillisecond);

void Activate(benchmark::State& state, bool with_add_in) {
  EventSession session(with_add_in);
  auto explorer = session.app->Explorers()->Item(1);
  for (auto _ : state) explorer->Activate();
}
void BM_ExplorerActivate(benchmark::State& state) { Activate(state, true); }
void BM_BaselineExplorerActivate(benchmark::State& state) { Activate(state, false); }
BENCHMARK(BM_ExplorerActivate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineExplorerActivate)->Unit(benchmark::kMillisecond);

// The old-file clean-up alone, on the 62-day folder: the first call of a day
// lists the folder, later ones on an unchanged folder do not.
void BM_CleanUpOldFiles(benchmark::State& state) {
  EventSession session(true);
  TallyvaneUtils& utils = *session.connect.Hub()->Utils();
  for (auto _ : state) utils.CleanUpOldFiles();
}
BENCHMARK(BM_CleanUpOldFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintShare("Start-up (ms)", "BM_StartUp", "BM_BaselineStartUp", "100 ms");
    reporter.PrintShare("New appointment window and its close (ms)", "BM_NewInspectorAndClose",
                        "BM_BaselineNewInspectorAndClose", "0.05 ms each");
    reporter.PrintShare("Explorer Activate (ms)", "BM_ExplorerActivate", "BM_BaselineExplorerActivate", "0.05 ms");
  });
}
