// Full key names as people write them: a root, then the path below it
// ("HKCU\Software\hollowMeridian\Tallyvane"). The roots are HKEY_CURRENT_USER
// and HKEY_LOCAL_MACHINE, also as HKCU and HKLM, in any case.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/win32_registry.h"

namespace platform::win::registry {

// Splits a full key name into its predefined root handle and the path below
// it ("" for the root itself; trailing backslashes are dropped). False for an
// unknown root.
bool ParseKeyName(std::string_view name, HKEY* root, std::string* path);

// The full key name with the root's long form ("HKEY_LOCAL_MACHINE\...").
std::string FullKeyName(HKEY root, std::string_view path);

}  // namespace platform::win::registry
