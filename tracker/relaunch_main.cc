// tlwatch-relaunch <folder>: started by a crashed tracker; waits the minute
// the tracker has always waited before a new copy, then starts it.
#include "common/trace.h"
#include "common/winutils.h"
#include "platform/win/clock.h"

TV_VERSION_RECORD(relaunch_main_cc)

int main(int argc, char** argv) {
  if (argc != 2 || platform::win::clock::RefuseBadClockSetting("tlwatch-relaunch")) return 1;
  TraceOverall::setShowThreadIdDefault(true);
  TRACE_AS("[tracker]", "winExceptionCompletion", 3, "Pausing....");
  Sleep(60000);
  TRACE_AS("[tracker]", "winExceptionCompletion", 3, "Forcing relaunch");
  winRelaunch(nullptr, argv[1], "tlwatch.exe");
  return 0;
}
