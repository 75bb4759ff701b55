// Reads the user's regional settings from the registry (see locale.h for the
// values); anything missing or unreadable keeps the value of `defaults`.
#pragma once

#include "platform/locale/locale.h"

namespace platform::locale {

Locale ReadLocaleFromRegistry(const Locale& defaults);

}  // namespace platform::locale
