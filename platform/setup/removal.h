// Taking an installation away: the recorded entries, newest first.
#pragma once

#include <string>
#include <vector>

#include "platform/setup/install_manifest.h"

namespace platform::setup {

struct Removal {
  std::vector<Entry> left;            // entries that could not be removed, to try again
  std::vector<std::string> problems;  // why, one line each
  std::vector<std::string> kept;      // what was left as no longer the installation's, and why
};

// Removes what the entries name, newest first: values, then keys, files and
// folders. What is already gone counts as removed. Paths are reached from
// their root, the system root or a recorded base, without following links
// (rooted_path.h). What is no longer
// what the install made stays, told in `kept`, and is no longer counted as
// the installation's: a key or folder that holds something the install did
// not put there, a file changed or replaced since, a link in the place of a
// file or of a folder on the way to it.
Removal RemoveEntries(const std::vector<Entry>& entries);

}  // namespace platform::setup
