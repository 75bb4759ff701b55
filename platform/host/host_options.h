// The command line of outlook-host:
//
//   outlook-host [--profile NAME] [--script FILE] [--explorers N]
//                [--inspectors M] [--version TEXT] [--guard off|refuse[:k]]
//
// Without --script the host reads the same commands from standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::host {

struct HostOptions {
  std::string profile = "Default";
  std::optional<std::string> script;  // none: read commands interactively
  int explorers = 1;                  // start windows; 0 is allowed
  int inspectors = 0;
  std::optional<std::string> version;  // none: the store's own
  std::optional<int> guard_refuse_from;  // none: the guard is off
  bool help = false;
};

// Throws std::invalid_argument naming the bad option or value.
HostOptions ReadHostOptions(const std::vector<std::string>& args);

// The usage text for --help and for a bad command line.
std::string HostUsage();

}  // namespace platform::host
