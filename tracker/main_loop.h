// The main thread's only message loop.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(main_loop_h)

namespace tracker {

// Runs until "Exit" (result 1) or a close or quit message (its wParam; 0 for
// a newer copy's close request). On either end the pending slot is written
// before the tray is taken down.
int winMainLoop();

}  // namespace tracker
