// The project store's hot paths, each with a baseline measured in the same
// run and the ratio printed at the end:
//  - loading a store of 100 projects (target 2 ms), against loading the
//    same 100 pieces with the XML DOM alone;
//  - the project of one activity subject against 100 projects' rules
//    (target 20 us; a month of 50,000 subjects within 1 s), against a
//    case-sensitive search of every keyword in the subject;
//  - the save after one change, both values and the refresh (target 5 ms),
//    against the two bare registry writes of the same texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "addin/projects/keyword_rule.h"
#include "bench/ratio_reporter.h"
#include "addin/projects/project_store_text.h"
#include "platform/xml/dom_document.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

constexpr int kProjects = 100;

const char* const kWords[] = {"budget", "review", "plan", "design", "invoice", "customer", "release", "roadmap",
                              "hiring", "audit",  "sprint", "launch", "support", "contract", "travel", "training"};

StoredProject ProjectNumber(int i) {
  std::string a = kWords[i % 16], b = kWords[(i * 7 + 3) % 16];
  return {"Project " + std::to_string(i),
          a + " " + std::to_string(i) + ", \"" + b + " meeting " + std::to_string(i) + "\", client" +
              std::to_string(i) + ".com",
          "", "personal, private", std::to_string(1 + i % 3), false};
}

std::string StoreText() {
  std::string text;
  for (int i = 0; i < kProjects; ++i) text += ProjectElement(ProjectNumber(i)) + "|";
  return text;
}

// Subjects as the import builds them: application, then description.
std::vector<std::string> Subjects() {
  std::vector<std::string> subjects;
  for (int i = 0; i < 200; ++i) {
    std::string word = kWords[i % 16];
    switch (i % 4) {
      case 0: subjects.push_back("Microsoft Excel, " + word + " " + std::to_string(i % kProjects) + ".xls"); break;
      case 1: subjects.push_back("Microsoft Outlook (reading), Inbox, Re: weekly " + word + " notes"); break;
      case 2: subjects.push_back("Mozilla Firefox, www.client" + std::to_string(i % kProjects) + ".com/orders"); break;
      default: subjects.push_back("Notepad, shopping list.txt"); break;  // matches nothing
    }
  }
  return subjects;
}

class Store {
 public:
  Store() {
    ::setenv("TMP", root_.path().c_str(), 1);
    hub_.utils.SetRegistryValue("ProjectXML", StoreText());
    hub_.manager.InitProjects();
  }
  // The next store's root is made under the temporary folder again, not
  // under this one, which is about to go.
  ~Store() { ::unsetenv("TMP"); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  FakeProjectsHub& hub() { return hub_; }

 private:
  platform::win::testing::TempSystemRoot root_;
  FakeProjectsHub hub_;
};

void BM_LoadStore(benchmark::State& state) {
  Store store;
  for (auto _ : state) {
    TallyvaneProjectManager manager;
    manager.Initialize(&store.hub(), nullptr, nullptr, nullptr);
    manager.InitProjects();
    manager.Terminate();
  }
}
BENCHMARK(BM_LoadStore)->Unit(benchmark::kMicrosecond);

void BM_BaselineDomLoad(benchmark::State& state) {
  const std::string text = StoreText();
  for (auto _ : state) {
    for (std::string_view piece : StorePieces(text)) {
      platform::xml::DOMDocument doc;
      benchmark::DoNotOptimize(doc.loadXML(std::string(piece)));
    }
  }
}
BENCHMARK(BM_BaselineDomLoad)->Unit(benchmark::kMicrosecond);

void BM_WhatProject(benchmark::State& state) {
  Store store;
  TallyvaneProjectManager& manager = store.hub().manager;
  const std::vector<std::string> subjects = Subjects();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.WhatProject(subjects[i++ % subjects.size()], ""));
    if (store.hub().log.lines.size() > 10000) store.hub().log.lines.clear();
  }
}
BENCHMARK(BM_WhatProject)->Unit(benchmark::kMicrosecond);

void BM_WhatProjectMonth(benchmark::State& state) {
  Store store;
  TallyvaneProjectManager& manager = store.hub().manager;
  const std::vector<std::string> subjects = Subjects();
  for (auto _ : state) {
    for (int i = 0; i < 50000; ++i) benchmark::DoNotOptimize(manager.WhatProject(subjects[i % subjects.size()], ""));
    store.hub().log.lines.clear();
  }
}
BENCHMARK(BM_WhatProjectMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineKeywordSearch(benchmark::State& state) {
  std::vector<std::string> keywords;
  for (int i = 0; i < kProjects; ++i) {
    for (const std::string& piece : SplitRule(ProjectNumber(i).subject_rule, RuleKind::kSubject)) {
      keywords.push_back(std::string(TrimSpaces(piece)));
    }
  }
  const std::vector<std::string> subjects = Subjects();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& subject = subjects[i++ % subjects.size()];
    bool found = false;
    for (const std::string& k : keywords) found |= subject.find(k) != std::string::npos;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_BaselineKeywordSearch)->Unit(benchmark::kMicrosecond);

void BM_SaveAfterOneChange(benchmark::State& state) {
  Store store;
  int n = 0;
  for (auto _ : state) {
    store.hub().manager.UpdateorAddProject("Project 7", "rule " + std::to_string(n++), "", "", "2", false, false);
  }
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_BaselineTwoRegistryWrites(benchmark::State& state) {
  Store store;
  TallyvaneUtils& utils = store.hub().utils;
  const std::string xml = StoreText();
  const std::string list = RegistryDataText(utils.GetRegistryValue("Project List"));
  int n = 0;
  for (auto _ : state) {
    std::string change = std::to_string(n++);
    RegistryWriteString(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", "Project List", list + change);
    RegistryWriteString(HKEY_CURRENT_USER, "Software\\hollowMeridian\\Tallyvane", "ProjectXML", xml + change);
  }
}
BENCHMARK(BM_BaselineTwoRegistryWrites)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksThenPrint(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("Load 100 projects", "BM_LoadStore", "BM_BaselineDomLoad", "2000 us");
    reporter.PrintRatio("WhatProject, one subject", "BM_WhatProject", "BM_BaselineKeywordSearch", "20 us");
    reporter.PrintRatio("Save after one change", "BM_SaveAfterOneChange", "BM_BaselineTwoRegistryWrites", "5000 us");
  });
}
