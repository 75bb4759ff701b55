// The installer service is a system program on Windows, found by every
// program. `tallyvane-setup` puts this build's msiexec into the system
// root's system-programs folder, so that an installed uninstaller finds it.
#pragma once

#include <ostream>

namespace platform::setup {

// Puts msiexec in SystemProgramsFolder() (install_folder.h), replacing in
// one rename only an msiexec an install put there before (its identity is
// kept in the installer folder), never a file of anyone else's. False, with
// the reason on `err`, when it cannot or may not.
bool ProvideSystemMsiexec(std::ostream& err);

}  // namespace platform::setup
