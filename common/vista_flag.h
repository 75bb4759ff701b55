// Whether Windows is Vista or later (major version above 5). tlwatch sets it
// once at start-up, before its granularizer thread runs; granularize never
// does, so it stays false there. Read by Slot::isActive.
#pragma once

#include <atomic>

#include "common/version.h"

TV_VERSION_RECORD(vista_flag_h)

extern std::atomic<bool> vistaOrLater;
