/*
 * Writes and removes desktop/proc/<pid>.<name>.idle for a named piece of work, and only under the
 * file clock; under other clock modes both calls return at once.
 */
#include "platform/win/paced_work.h"

#include <unistd.h>

#include <string>

#include "platform/win/clock.h"
#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"

namespace platform::win {
namespace {

std::string ReportFile(const char* name) {
  return ProcessFile(::getpid(), ("." + std::string(name) + ".idle").c_str());
}

}  // namespace

void ReportWorkDue(const char* name, int64_t due_elapsed_micros) {
  if (clock::CurrentMode() != clock::Mode::kFile) return;
  if (!sim::MakeDesktopSubfolder("proc")) return;  // refused: told there, and nothing written in it
  // Writes one microsecond before the due time: work due at 5000000 reports 4999999, the last
  // moment with nothing left to do.
  clock::WriteClockFile(ReportFile(name), due_elapsed_micros - 1);
}

void EndWorkReport(const char* name) {
  if (clock::CurrentMode() != clock::Mode::kFile) return;
  ::unlink(ReportFile(name).c_str());
}

}  // namespace platform::win
