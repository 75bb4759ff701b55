// Taking an installation away: the recorded entries, newest first.
#pragma once

#include <string>
#include <vector>

#include "platform/setup/install_manifest.h"

namespace platform::setup {

struct Removal {
  std::vector<Entry> left;            // entries that could not be removed, to try again
  std::vector<std::string> problems;  // why, one line each
};

// Removes what the entries name, newest first: values, then keys, files and
// folders. What is already gone counts as removed. A key or folder that now
// holds something the install did not put there stays, and is no longer
// counted as the installation's.
Removal RemoveEntries(const std::vector<Entry>& entries);

}  // namespace platform::setup
