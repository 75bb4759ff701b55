// Slots for the granularizer's fold, built in the storage of slots it let
// go. It reads a slot a line, clips a copy into each granule and lets both go
// a few hundred lines later: building into keys and values already there
// spares most of the allocations a fresh slot would make.
//
// Each thread keeps its own spares; a slot let go on another thread joins
// that thread's. A slot lives on its own like any other as long as it is
// held, also after the thread that made it ended.
#pragma once

#include <string_view>

#include "common/slot.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_pool_h)

namespace slot_pool {

// Slot(line), traced as it is.
SlotPtr fromLine(std::string_view line);
// A copy of the slot.
SlotPtr copyOf(const Slot& slot);
// A slot to be overwritten whole, by assignment or swap: what it holds
// before is unspecified.
SlotPtr forOverwriting();

}  // namespace slot_pool
