#include "tracker/shell_open.h"

#include "common/version.h"
#include "platform/win/win32.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(shell_open_cc)

namespace tracker {

void shellOpen(const std::string& target) {
  ShellExecute(trayState().window, "open", target.c_str(), "", "C:\\", SW_SHOWNORMAL);
}

}  // namespace tracker
