// Mailsnap's two costs the user could feel, with the debug log as shipped
// (every line appended at once):
//  - one captured e-mail view: from an explorer's selection change until
//    the record line is written, for a mail with 3 To and 2 Cc recipients,
//    against the same selection change with no add-in loaded;
//  - start-up: from OnConnection through the logon until one explorer and
//    one mail window are wrapped.
// Targets: a captured view's median at most 0.15 ms (p99 reported too);
// start-up at most 20 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mailcapture/connect.h"
#include "platform/events/event_queue.h"
#include "platform/locale/clock_dates.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/recipients.h"
#include "platform/win/clock.h"

namespace {

namespace office = platform::office;
namespace outlook = platform::outlook;
using Clock = std::chrono::steady_clock;

// A system root and temporary folder of its own, removed at exit.
struct TempRoot {
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tv-mailsnap-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(path + "/tmp");
    ::setenv("TALLYVANE_SYSROOT", path.c_str(), 1);
    ::setenv("TMP", (path + "/tmp").c_str(), 1);
    platform::win::clock::UseManual(int64_t{1710147600} * 1000000);  // 2024-03-11 09:00 UTC
  }
  ~TempRoot() { std::filesystem::remove_all(path); }
  std::string path;
};

TempRoot& Root() {
  static TempRoot root;
  return root;
}

std::shared_ptr<outlook::MailItem> Deliver(const std::shared_ptr<outlook::MAPIFolder>& inbox, const std::string& subject) {
  auto mail = outlook::AsMailItem(inbox->Items()->Add("IPM.Note"));
  mail->SetSubject(subject);
  for (const char* to : {"ann", "bo", "cy"}) mail->Recipients()->AddResolved(to, std::string(to) + "@example.com", 1);
  for (const char* cc : {"dee", "ed"}) mail->Recipients()->AddResolved(cc, std::string(cc) + "@example.com", 2);
  mail->SetSender("Fay", "fay@example.com");
  mail->SetSentOn(platform::locale::Now());
  mail->Store();
  return mail;
}

void Connect(::Connect& connect, const std::shared_ptr<outlook::Application>& app) {
  office::Custom custom;
  connect.OnConnection(app, office::ConnectMode::kStartup, std::make_shared<office::AddInInst>("Mailsnap.Connect", ""),
                       custom);
  app->OnMapiLogonComplete.Fire();
}

void Disconnect(::Connect& connect) {
  office::Custom custom;
  connect.OnDisconnection(office::RemoveMode::kHostShutdown, custom);
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// Two mails selected in turn, a second apart, so that every change makes a
// new record.
void SelectionChanges(benchmark::State& state, bool with_addin) {
  Root();
  auto app = outlook::Application::Open(with_addin ? "View" : "Baseline");
  auto inbox = app->GetNamespace("MAPI")->GetDefaultFolder(6);
  std::shared_ptr<outlook::MailItem> mails[] = {Deliver(inbox, "Budget review"), Deliver(inbox, "Team lunch")};
  auto explorer = app->Explorers()->Add(inbox);
  ::Connect connect;
  if (with_addin) Connect(connect, app);
  std::vector<double> micros;
  size_t turn = 0;
  for (auto _ : state) {
    platform::win::clock::Advance(1000000);
    auto start = Clock::now();
    explorer->SetSelection({mails[turn++ % 2]});
    platform::events::Drain();
    double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
  }
  ReportPercentiles(state, micros);
  if (with_addin) Disconnect(connect);
  explorer->Close();
}

void BM_CapturedView(benchmark::State& state) { SelectionChanges(state, true); }
void BM_BaselineSelectionChange(benchmark::State& state) { SelectionChanges(state, false); }
BENCHMARK(BM_CapturedView)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSelectionChange)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StartUp(benchmark::State& state) {
  Root();
  auto app = outlook::Application::Open("StartUp");
  auto inbox = app->GetNamespace("MAPI")->GetDefaultFolder(6);
  auto explorer = app->Explorers()->Add(inbox);
  app->CreateItem(outlook::kOlMailItem)->Display();
  std::vector<double> micros;
  for (auto _ : state) {
    ::Connect connect;
    auto start = Clock::now();
    Connect(connect, app);
    double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    state.SetIterationTime(elapsed / 1e6);
    micros.push_back(elapsed);
    Disconnect(connect);
  }
  ReportPercentiles(state, micros);
}
BENCHMARK(BM_StartUp)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Keeps each run's median, to print the comparison with the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto median = run.counters.find("median_us");
      if (median != run.counters.end()) medians_[run.benchmark_name()] = median->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Print() const {
    auto view = medians_.find("BM_CapturedView/iterations:2000/manual_time");
    auto base = medians_.find("BM_BaselineSelectionChange/iterations:2000/manual_time");
    auto start = medians_.find("BM_StartUp/iterations:200/manual_time");
    if (view != medians_.end() && base != medians_.end()) {
      std::printf("captured view: median %.1f us, baseline %.1f us, ratio %.1fx (target: median <= 150 us)\n",
                  view->second, base->second, view->second / base->second);
    }
    if (start != medians_.end()) std::printf("start-up: median %.1f us (target: <= 20000 us)\n", start->second);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Print();
  benchmark::Shutdown();
  return 0;
}
