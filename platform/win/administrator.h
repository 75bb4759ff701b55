// The layer setting "user is an administrator". It decides whether keys of
// HKEY_LOCAL_MACHINE open for writing, and so whether the installer can run.
//
// Set by the environment variable TALLYVANE_ADMIN: "0" makes the user a
// standard user; unset, or any other value, an administrator (the default,
// as for the one user of a home machine).
#pragma once

namespace platform::win {

bool UserIsAdministrator();

}  // namespace platform::win
