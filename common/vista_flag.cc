/*
 * Defines the flag, false until winCheckOS stores the Windows version.
 */
#include "common/vista_flag.h"

TV_VERSION_RECORD(vista_flag_cc)

std::atomic<bool> vistaOrLater{false};
