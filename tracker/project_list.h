// The override projects offered in the tray menu come from the registry value
// "Project List", the add-in's project names joined by '|'.
#pragma once

#include <string>
#include <vector>

#include "common/version.h"

TV_VERSION_RECORD(project_list_h)

namespace tracker {

// Splits a non-empty list at each '|'. Two '|' in a row give an empty name
// between them; a single trailing '|' adds nothing.
std::vector<std::string> splitProjectList(const std::string& list);

}  // namespace tracker
