// The registry key under which Tallyvane keeps its values: per-user values
// under HKEY_CURRENT_USER, installation values under HKEY_LOCAL_MACHINE.
#pragma once

inline constexpr char kProductKey[] = "Software\\hollowMeridian\\Tallyvane";
