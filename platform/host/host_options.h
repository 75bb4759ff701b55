// The command line of outlook-host:
//
//   outlook-host [--profile NAME] [--script FILE] [--explorers N]
//                [--inspectors M] [--host-version TEXT] [--guard off|refuse[:k]]
//                [--calls]
//   outlook-host --help | --version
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
  std::optional<std::string> host_version;  // Application.Version; none: the store's own
  std::optional<int> guard_refuse_from;     // none: the guard is off
  bool list_calls = false;  // the calls into the object model, listed at the end
  bool help = false;
  bool print_version = false;  // of the program itself
};

// Throws std::invalid_argument naming the bad option, value or word.
HostOptions ReadHostOptions(const std::vector<std::string>& args);

// The usage text for --help.
std::string HostUsage();

// The whole script file; throws std::invalid_argument with the system's
// reason when it cannot be read (a folder, no permission, missing).
std::string ReadScriptFile(const std::string& path);

}  // namespace platform::host
