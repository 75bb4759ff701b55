// The uninstaller: starts the installer service to remove this product and
// ends at once, returning 0 whatever happened. It opens no window, reads no
// command line and examines nothing.
#pragma once

#include "platform/win/win32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);
