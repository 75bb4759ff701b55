#include "tracker/crash_relaunch.h"

#include <string>

#include "common/version.h"
#include "common/winutils_crash.h"
#include "platform/win/spawn.h"
#include "platform/win/system_root.h"

TV_VERSION_RECORD(crash_relaunch_cc)

namespace tracker {
namespace {

// Prepared in advance: the filter may not allocate.
std::string helperPath;
std::string folderArgument;
const char* helperArgv[3] = {nullptr, nullptr, nullptr};

}  // namespace

void prepareCrashRelaunch(const char* installFolder) {
  folderArgument = installFolder;
  helperPath = platform::win::JoinPath(folderArgument, "tlwatch-relaunch");
  helperArgv[0] = helperPath.c_str();
  helperArgv[1] = folderArgument.c_str();
}

}  // namespace tracker

// The tray and its hooks go with the process: the desktop drops the windows,
// icons and hooks of a process that has ended.
int winExceptionCompletion() {
  if (tracker::helperArgv[0] != nullptr) platform::win::SpawnDetachedFromSignalHandler(tracker::helperArgv);
  return EXCEPTION_EXECUTE_HANDLER;
}
