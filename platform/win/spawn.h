// Starting another program by argument vector, never through a shell, and
// not waiting for it. Used where Windows would "open" a program (the shell
// stand-in, the uninstaller) and by the crash report's relaunch helper.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win32_types.h"

namespace platform::win {

// Starts argv[0] (a path; without a '/' it is looked up in PATH) with the
// arguments argv[1...]. The child starts with no blocked and no ignored
// signals. A thread of this process reaps it when it ends, so no zombie is
// left. Returns false, with the last error set, when it could not be started
// (a missing program among others). *process_id, when given, gets its pid.
bool SpawnDetached(const std::vector<std::string>& argv, DWORD* process_id = nullptr);

// A program checked now and started later from a signal handler that is
// about to end the process (the crash report's relaunch helper). Hold
// checks it as the shell checks a program it starts (trusted_path.h) and
// keeps it open, so that what starts is the very file checked, whatever is
// put at its path afterwards. Not copyable: the filter uses it in place.
class HeldProgram {
 public:
  HeldProgram() = default;
  ~HeldProgram();
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;

  // Holds `argv[0]`, an absolute path, to be started with `argv` (letting
  // go of what was held). False, with the reason naming the path in *why,
  // when it cannot be opened or others could have changed it.
  bool Hold(const std::vector<std::string>& argv, std::string* why);
  // Starts what is held. Allocates nothing and takes no lock (posix_spawn
  // starts the child with clone/vfork semantics and runs no fork handlers),
  // and nobody reaps the child: the caller is expected to end at once,
  // which leaves the child to init. False when nothing is held or it could
  // not be started.
  bool StartFromSignalHandler() const;

 private:
  void LetGo();

  int fd_ = -1;
  std::string started_path_;  // the open file, as the system names it
  std::vector<std::string> arguments_;
  std::vector<const char*> argv_;  // into arguments_, null-terminated
};

}  // namespace platform::win
