// tlwatch-relaunch <folder>: started by a crashed tracker; waits the minute
// the tracker has always waited before a new copy, then starts it.
#include <string>

#include "common/trace.h"
#include "common/winutils.h"
#include "platform/win/clock.h"
#include "platform/win/tools/tool_usage.h"

TV_VERSION_RECORD(relaunch_main_cc)

namespace {

constexpr char kUsage[] =
    "usage: tlwatch-relaunch FOLDER\n"
    "Started by tlwatch after a crash: waits a minute, then starts FOLDER/tlwatch.exe.\n";

}  // namespace

int main(int argc, char** argv) {
  namespace tools = platform::win::tools;
  if (tools::AsksForHelp(argc, argv)) return tools::ShowUsage(kUsage);
  if (argc < 2) return tools::RefuseCommandLine("tlwatch-relaunch", "no installation folder given");
  // Checked before the minute's wait: a word it cannot use is told at once.
  const std::string folder = argv[1];
  if (argc > 2 || folder.rfind('-', 0) == 0) {
    return tools::RefuseCommandLine("tlwatch-relaunch", tools::Unexpected(argc > 2 ? argv[2] : folder));
  }
  if (platform::win::clock::RefuseBadClockSetting("tlwatch-relaunch")) return 1;
  TraceOverall::setShowThreadIdDefault(true);
  TRACE_AS("[tracker]", "winExceptionCompletion", 3, "Pausing....");
  Sleep(60000);
  TRACE_AS("[tracker]", "winExceptionCompletion", 3, "Forcing relaunch");
  winRelaunch(nullptr, folder.c_str(), "tlwatch.exe");
  return 0;
}
