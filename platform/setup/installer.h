// `tallyvane-setup install`: puts the deliverables and resources into an
// installation folder, writes the installation's registry values under
// HKEY_LOCAL_MACHINE\Software\hollowMeridian\Tallyvane, and records all of it
// (install_manifest.h) under the build's product code for `msiexec /x`.
#pragma once

#include <ostream>
#include <string>

namespace platform::setup {

struct InstallOptions {
  std::string build_dir;       // where the deliverables were built
  std::string resources_dir;   // copied, contents and all, into the installation folder
  std::string install_dir;     // the installation folder
  std::string product_code;
  // Puts the system's msiexec in place (system_msiexec.h) once everything
  // else is: the installation's uninstaller relies on it, and a refused
  // install leaves it untouched.
  bool provide_system_msiexec = false;
};

// The options of this build: its build and resources folders, the product
// code, the installation folder "Program Files/Tallyvane" in the system
// root, and the system's msiexec provided.
InstallOptions DefaultInstallOptions();

// Installs; returns kSuccess, or kAlreadyInstalled when this build is
// installed, or kInstallFailure after taking back whatever it had done.
// An installation of an earlier build is removed first, as msiexec /x
// removes it, which keeps the user's settings and data; when that removal
// fails, nothing is installed. Needs an administrator. Never replaces a
// file it did not put there: an existing file in the way is a failure.
int Install(const InstallOptions& options, std::ostream& out, std::ostream& err);

}  // namespace platform::setup
