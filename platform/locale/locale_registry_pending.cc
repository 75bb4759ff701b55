// Stand-in until the registry facility is part of platform_win.
#include "platform/locale/locale_registry.h"

namespace platform::locale {

Locale ReadLocaleFromRegistry(const Locale& defaults) { return defaults; }

}  // namespace platform::locale
