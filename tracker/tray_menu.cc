#include "tracker/tray_menu.h"

#include "common/trace.h"
#include "common/winutils.h"
#include "platform/win/system_root.h"
#include "tracker/data_page.h"
#include "tracker/project_menu.h"
#include "tracker/shell_open.h"
#include "tracker/tray.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(tray_menu_cc)

namespace tracker {

bool showTrayMenu() {
  TRACE_FUNCTION("[tracker]", "showTrayMenu");
  TrayState& tray = trayState();
  SetForegroundWindow(tray.window);
  winPopulateProjectMenu(tray.projectMenu);
  POINT cursor = {};
  GetCursorPos(&cursor);
  TRACE(1, "Show menu window, mouse at (" << cursor.x << "," << cursor.y << ")");
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(
      tray.menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, cursor.x, cursor.y, tray.window, nullptr));
  TRACE(1, "returned from TrackPopupMenuEx with " << command);

  switch (command) {
    case 0:
      break;
    case EXIT:
      return true;
    case HELP: {
      const std::string path =
          platform::win::JoinPath(platform::win::JoinPath(tray.installFolder, "userguide"), "userguide.html");
      TRACE(2, "Launch help file " << path);
      shellOpen(path);
      break;
    }
    case ENABLED:
      winToggleEnabled();
      break;
    case SHOWWEB:
      winLaunchTallynet();
      break;
    case REFRESH_UPLOAD:
      TRACE(2, "force Tallynet upload now");
      winSendMessage("TallyvaneUploader", "Tallyvane Data Uploader", WM_UPLOADNOW);
      break;
    case CONFIGURE: {
      const std::string path = platform::win::JoinPath(tray.installFolder, "tnetcfg.exe");
      TRACE(2, "Launch Tallynet configuration " << path);
      shellOpen(path);
      break;
    }
    default:
      if (command >= NO_OVERRIDE_PROJECT) {
        chooseOverrideProject(command);
        winUpdateSystray();
      }
      break;
  }
  return false;
}

}  // namespace tracker
