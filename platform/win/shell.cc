// ShellExecute (shell32): recorded on the desktop, then carried out without
// a shell, with an argument vector, where something can carry it out.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/spawn.h"
#include "platform/win/system_root.h"
#include "platform/win/tell_once.h"
#include "platform/win/trusted_path.h"
#include "platform/win/win32_shell.h"

namespace {

using platform::win::sim::LowerAscii;

// What ShellExecute returns for success (any value above 32).
constexpr intptr_t kStarted = 33;

bool IsProgram(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name) {
  return name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".exe";
}

std::string FolderOfThisProgram() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

std::vector<std::string> SplitAtBlanks(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text != nullptr ? text : "");
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string EnvProgram(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Where Windows finds a program named without a folder: the calling
// program's own folder, then the system-programs folder, then PATH (empty
// entries, the current folder, are not searched). Empty when none has it.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> folders = {FolderOfThisProgram(), platform::win::SystemProgramsFolder()};
  std::istringstream path(EnvProgram("PATH"));
  for (std::string folder; std::getline(path, folder, ':');) folders.push_back(folder);
  for (const std::string& folder : folders) {
    const std::string program = platform::win::JoinPath(folder, name);
    if (!folder.empty() && IsProgram(program)) return program;
  }
  return std::string();
}

// The installer service: the program $TALLYVANE_MSIEXEC names when set
// (`*missing` when it is not one), else msiexec where Windows would find it.
std::string MsiexecStandIn(bool* missing) {
  const std::string configured = EnvProgram("TALLYVANE_MSIEXEC");
  if (configured.empty()) return FindProgram("msiexec");
  *missing = !IsProgram(configured);
  return *missing ? std::string() : configured;
}

// The argument vector that carries the request out; empty when nothing is
// configured to, and `*missing` when a program should start but is absent.
// A program file that someone other than the user (or root) could have
// written or put there is not started: empty, with the reason in *refused.
std::vector<std::string> Plan(const std::string& file, const char* parameters, bool* missing,
                              std::string* refused) {
  *missing = false;
  std::string lower = LowerAscii(file);
  std::vector<std::string> argv;
  const std::string program_file = EndsWithExe(file) && !IsProgram(file) ? file.substr(0, file.size() - 4) : file;
  std::string program;
  if (lower == "msiexec" || lower == "msiexec.exe") {
    program = MsiexecStandIn(missing);
    if (program.empty()) return argv;
  } else if (IsProgram(program_file)) {
    program = program_file;
  } else if (EndsWithExe(file)) {
    *missing = true;
    return argv;
  } else {
    std::string opener = EnvProgram("TALLYVANE_OPENER");
    if (!opener.empty()) argv = {opener, file};
    return argv;
  }
  // The installer service too runs as the caller, as any program does.
  if (!platform::win::IsTrustedPath(program, refused)) return argv;
  argv.push_back(program);
  for (std::string& word : SplitAtBlanks(parameters)) argv.push_back(std::move(word));
  return argv;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show) {
  using namespace platform::win;
  auto text = [](LPCSTR s) { return std::string(s != nullptr ? s : ""); };
  sim::AppendLog("shell.log", {std::to_string(::getpid()), std::to_string(NumberFromHandle(owner)),
                               text(verb), text(file), text(parameters), text(directory),
                               std::to_string(show)});
  bool missing = text(file).empty();
  std::string refused;
  std::vector<std::string> argv;
  if (!missing) argv = Plan(text(file), parameters, &missing, &refused);
  if (!refused.empty()) {
    // Told here: the caller need not examine the result, as on Windows,
    // where the shell tells the user itself.
    TellOnceAsProgram("the program " + text(file) + " was not started: " + refused);
    SetLastError(ERROR_ACCESS_DENIED);
    return HandleFromNumber<HINSTANCE>(SE_ERR_ACCESSDENIED);
  }
  if (missing || (!argv.empty() && !platform::win::SpawnDetached(argv))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HandleFromNumber<HINSTANCE>(SE_ERR_FNF);
  }
  return HandleFromNumber<HINSTANCE>(kStarted);
}
