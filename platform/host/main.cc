// outlook-host: the stand-in for the mail-and-calendar program. See
// host_options.h for the command line and docs/outlook-host.md for session scripts.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/failure_text.h"
#include "platform/host/host_options.h"
#include "platform/host/host_session.h"
#include "platform/host/new_profile_notice.h"
#include "platform/host/profile_lock.h"
#include "platform/host/script_runner.h"
#include "platform/win/clock.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/tools/tool_usage.h"

int main(int argc, char** argv) {
  using namespace platform::host;
  HostOptions options;
  try {
    options = ReadHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    return platform::win::tools::RefuseCommandLine("outlook-host", e.what());
  }
  if (options.help) {
    std::cout << HostUsage();
    return 0;
  }
  if (options.print_version) {
    std::cout << "outlook-host " << TV_HOST_BUILD << '\n';
    return 0;
  }
  if (platform::win::clock::RefuseBadClockSetting("outlook-host")) return 2;
  // Commands piped on standard input are a script like a file's: read
  // whole before anything runs, so that lines before `start` prepare the
  // store as they do there. Only a terminal is read line by line.
  const bool at_terminal = !options.script && isatty(STDIN_FILENO) != 0;
  std::istringstream script;
  if (options.script) {
    try {
      script.str(ReadScriptFile(*options.script));
    } catch (const std::exception& e) {
      std::cerr << "outlook-host: " << e.what() << '\n';
      return 2;
    }
  }
  // A desktop folder another user made first is not used at all (told
  // there): without it the import cannot tell whether the tracker is
  // writing, and what the shell starts goes unrecorded, so the session ends
  // at once, as the tracker does.
  if (platform::win::sim::DesktopFolderRefused()) return 1;
  ProfileLock profile;
  try {
    std::string why;
    if (!profile.Take(options.profile, &why)) {
      std::cerr << "outlook-host: " << why << '\n';
      return 1;
    }
    // Said once the name is known to be a good one, before its store is made.
    if (auto notice = NewProfileNotice(options.profile)) std::cerr << "outlook-host: " << *notice << '\n';
    // The profile is held while the commands are still coming in.
    if (!options.script && !at_terminal) script.str(std::string(std::istreambuf_iterator<char>(std::cin), {}));
    HostSession host(options, std::cout);
    if (!at_terminal) return PlayScript(host, script, std::cerr);
    return RunInteractive(host, std::cin, std::cerr, true);
  } catch (const std::exception& e) {
    std::cerr << "outlook-host: " << FailureText(e) << '\n';
    return 1;
  }
}
