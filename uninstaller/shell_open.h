// How the uninstaller asks the shell to open a program. It takes the
// arguments of the shell's open call (file, parameters, working folder) and
// stands in for it until the shell stand-in is available to this program.
#pragma once

#include "platform/win/win32.h"

// Starts `file` with `parameters` split at blanks, never through a shell, and
// does not wait. "msiexec" is the installer service stand-in. The working
// folder is a Windows drive path with no meaning here and is not used.
void openWithShell(LPCSTR file, LPCSTR parameters, LPCSTR folder);
