// A text value of an open registry key, for the stand-in's own readers of
// settings.
#pragma once

#include <optional>
#include <string>

#include "platform/win/win32_registry.h"

namespace platform::win {

// The REG_SZ value without its terminator; none when missing, of another
// type or unreadable.
std::optional<std::string> ReadRegistryText(HKEY key, const char* name);

}  // namespace platform::win
