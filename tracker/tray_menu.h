// The tray icon's popup menu: shown at the cursor on a right click, and the
// command chosen in it carried out.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(tray_menu_h)

namespace tracker {

// Shows the menu and carries out the choice. Returns true when the choice
// was "Exit", which ends the message loop.
bool showTrayMenu();

}  // namespace tracker
