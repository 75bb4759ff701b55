// tlwatch: the process entry on this platform hands the command line, as the
// text after the program name, to the tracker's WinMain.
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/host/process_write_faults.h"
#include "platform/win/clock.h"
#include "tracker/tracker_main.h"

TV_VERSION_RECORD(main_cc)

int main(int argc, char** argv) {
  if (platform::win::clock::RefuseBadClockSetting("tlwatch")) return 1;
  if (!platform::host::UseWriteFaultsOfEnvironment("tlwatch")) return 1;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  std::vector<char> text(commandLine.begin(), commandLine.end());
  text.push_back('\0');
  return tracker::WinMain(nullptr, nullptr, text.data(), SW_SHOWNORMAL);
}
