#include "tracker/project_list.h"

TV_VERSION_RECORD(project_list_cc)

namespace tracker {

std::vector<std::string> splitProjectList(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    names.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return names;
}

}  // namespace tracker
