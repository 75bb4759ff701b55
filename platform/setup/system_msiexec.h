// The installer service is a system program on Windows, found by every
// program. `tallyvane-setup` puts this build's msiexec into the system
// root's system-programs folder, so that an installed uninstaller finds it.
#pragma once

#include <ostream>

namespace platform::setup {

// Puts (or replaces, in one rename) msiexec in SystemProgramsFolder().
// False, with the reason on `err`, when it cannot.
bool ProvideSystemMsiexec(std::ostream& err);

}  // namespace platform::setup
