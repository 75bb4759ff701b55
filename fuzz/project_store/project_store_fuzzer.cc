// Feeds outside text to the project store's loader as "ProjectXML". Beyond
// not crashing: every loaded name is valid and unique ignoring case, each
// precedence list is in folded-name order, the rewritten value holds a "|"
// per project at least (pieces that do not load are kept too), loading the
// rewrite gives the same projects, and the rewrite is written again as it is.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/locale/case_fold.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

struct Loaded {
  std::vector<std::string> names;
  std::vector<std::string> fields;
};

Loaded Load(FakeProjectsHub& hub) {
  TallyvaneProjectManager manager;
  manager.Initialize(&hub, nullptr, nullptr, nullptr);
  manager.InitProjects();
  Loaded loaded;
  manager.GetProjects(loaded.names, false, false, false);
  for (const std::string& name : loaded.names) {
    loaded.fields.push_back(manager.GetProjectPrecedence(name) + "\n" + manager.GetProjectSubRule(name) + "\n" +
                            manager.GetProjectNotSubRule(name) + "\n" + manager.GetProjectPeopleRule(name) + "\n" +
                            (manager.GetProjectBillableRule(name) ? "1" : "0"));
    if (!manager.ValidateProject(name).empty()) abort();
  }
  manager.Terminate();
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::win::testing::TempSystemRoot root;
  static FakeProjectsHub hub;
  hub.log.lines.clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  // The registry keeps text up to its first NUL, as REG_SZ does.
  text = text.substr(0, text.find('\0'));
  hub.utils.SetRegistryValue("ProjectXML", text);
  hub.utils.SetRegistryValue("Project List", "");
  Loaded first = Load(hub);

  std::set<std::string> folded;
  std::string previous_precedence, previous_name;
  for (size_t i = 0; i < first.names.size(); ++i) {
    std::string key = platform::locale::FoldCase(first.names[i]);
    if (!folded.insert(key).second) abort();
    std::string precedence = first.fields[i].substr(0, 1);
    if (precedence == previous_precedence && key <= previous_name) abort();
    previous_precedence = precedence;
    previous_name = key;
  }
  std::string rewritten = RegistryDataText(hub.utils.GetRegistryValue("ProjectXML"));
  size_t bars = 0;
  for (char c : rewritten) bars += c == '|';
  if (bars < first.names.size()) abort();
  Loaded second = Load(hub);
  if (second.names != first.names || second.fields != first.fields) abort();
  if (RegistryDataText(hub.utils.GetRegistryValue("ProjectXML")) != rewritten) abort();
  return 0;
}
