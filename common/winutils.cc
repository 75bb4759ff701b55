/*
 * Implements the tracker side's Windows helpers: the version check that sets the shared Vista
 * flag, entering the data folder, relaunching a program through the shell, and posting a message
 * to every matching top-level window, on which asking running copies to close is built. Every
 * exported function here except enterWorkDirectory traces its entry and exit.
 */
#include "common/winutils.h"

#include <filesystem>
#include <system_error>

#include "common/trace.h"
#include "common/vista_flag.h"
#include "platform/win/system_root.h"

TV_VERSION_RECORD(winutils_cc)

namespace {

std::string handleText(HWND window) {
  std::ostringstream out;
  out << std::hex << platform::win::NumberFromHandle(window);
  return out.str();
}

}  // namespace

void winCheckOS() {
  TRACE_FUNCTION("[winutils]", "winCheckOS");
  OSVERSIONINFO version = {};
  // GetVersionEx needs the structure's size filled in before the call.
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionEx(&version);
  vistaOrLater = version.dwMajorVersion > 5;
  TRACE(2, "OS version >= vista?" << (vistaOrLater ? "1" : "0"));
}

bool enterWorkDirectory(std::string* why) {
  const std::string folder = platform::win::DataFolder(why);
  // An empty folder counts as failure, and the current directory is left unchanged.
  if (folder.empty()) return false;
  std::error_code error;
  // The error_code overload reports a failure instead of throwing.
  std::filesystem::current_path(folder, error);
  if (error) {
    if (why != nullptr) *why = folder + ": " + error.message();
    return false;
  }
  return true;
}

void winRelaunch(HWND owner, const char* folder, const char* program) {
  TRACE_FUNCTION("[winutils]", "winRelaunch");
  const std::string path = platform::win::JoinPath(folder, program);
  TRACE(3, "Re-launch with " << path);
  ShellExecute(owner, "open", path.c_str(), nullptr, "C:\\", SW_SHOWNORMAL);
}

void winSendMessage(const char* windowClass, const char* title, UINT message) {
  TRACE_FUNCTION("[winutils]", "winSendMessage");
  // Passing the previous match as the window to search after continues the search past it, so each
  // matching window is visited once.
  for (HWND window = FindWindowEx(nullptr, nullptr, windowClass, title); window != nullptr;
       window = FindWindowEx(nullptr, window, windowClass, title)) {
    TRACE(2, "send message " << message << " to " << handleText(window) << " of type [" << windowClass << "]"
                             << title);
    // PostMessage queues the message and returns at once, so a busy window does not hold up the
    // loop.
    PostMessage(window, message, 0, 0);
  }
}

void winKillExisting(const char* windowClass, const char* title) {
  TRACE_FUNCTION("[winutils]", "winKillExisting");
  TRACE(2, "send WM_DESTROY message to windows of type [" << windowClass << "]" << title);
  winSendMessage(windowClass, title, WM_DESTROY);
}
