// The installer service stand-in: `msiexec /x {product code}` removes an
// installation that tallyvane-setup made, exactly as recorded, and nothing
// else; what is no longer as installed (removal.h) stays and is told on the
// error stream. Results as the installer service gives them (results.h): 0 when
// removed, 1605 for a product that is not installed, 1639 for a command line
// it does not understand, 1603 when something could not be removed (what is
// left stays recorded, so the removal can be run again).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace platform::setup {

// `args` are the words after the program name: "/x" (or "/uninstall", any
// case, also with "-") and the product code, also written together ("/x{...}").
int RunMsiexec(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Removes the installation recorded under `product_code`.
int RemoveProduct(const std::string& product_code, std::ostream& out, std::ostream& err);

// Where the msiexec program of this build is: $TALLYVANE_MSIEXEC when set
// (tests put a recorder there), else the one built with this tree.
std::string MsiexecPath();

}  // namespace platform::setup
