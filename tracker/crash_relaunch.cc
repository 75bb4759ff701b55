#include "tracker/crash_relaunch.h"

#include <iostream>
#include <string>

#include "common/trace.h"
#include "common/version.h"
#include "common/winutils_crash.h"
#include "platform/win/spawn.h"
#include "platform/win/system_root.h"

TV_VERSION_RECORD(crash_relaunch_cc)

namespace tracker {
namespace {

// Prepared in advance: the filter may not allocate. Never destroyed, since
// a crash in another thread may come while the process exits.
platform::win::HeldProgram& helper() {
  static platform::win::HeldProgram& held = *new platform::win::HeldProgram;
  return held;
}

}  // namespace

void prepareCrashRelaunch(const char* installFolder) {
  const std::string program = platform::win::JoinPath(installFolder, "tlwatch-relaunch");
  std::string why;
  if (!helper().Hold({program, installFolder}, &why)) {
    // Said at the start, while the user can still act on it: after a crash
    // nobody would hear it.
    TRACE_AS("[tracker]", "winInit", 3, "no relaunch after a crash: " << why);
    std::cerr << "tlwatch: the program " << program << " will not be started after a crash: " << why << std::endl;
  }
}

}  // namespace tracker

// The tray and its hooks go with the process: the desktop drops the windows,
// icons and hooks of a process that has ended.
int winExceptionCompletion() {
  tracker::helper().StartFromSignalHandler();
  return EXCEPTION_EXECUTE_HANDLER;
}
