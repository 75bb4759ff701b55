#include "common/slot_pool.h"


#include "common/recycling_allocator.h"
#include "common/slot_line.h"
#include "common/thread_spares.h"
#include "common/trace.h"

TV_VERSION_RECORD(slot_pool_cc)

namespace {

Slot* newSlot() { return new Slot; }
void deleteSlot(Slot* slot) { delete slot; }

// Enough for the slots of a granule and its level lists; more are freed.
using Spares = ThreadSpares<Slot, &newSlot, &deleteSlot, 4096>;

struct GiveBack {
  void operator()(Slot* slot) const noexcept { Spares::giveBack(slot); }
};

// The shared count comes from spares too.
SlotPtr pooled(Slot* slot) { return SlotPtr(slot, GiveBack(), RecyclingAllocator<char>()); }

}  // namespace

namespace slot_pool {

SlotPtr fromLine(std::string_view line) {
  TRACE_FUNCTION("Slot", "Slot");
  TRACE(0, "build slot from line:" << line);
  Slot* slot = Spares::take();
  SlotPtr held = pooled(slot);
  replaceWithSlotLine(line, *slot);
  return held;
}

SlotPtr copyOf(const Slot& original) {
  Slot* slot = Spares::take();
  SlotPtr held = pooled(slot);
  *slot = original;
  return held;
}

SlotPtr forOverwriting() { return pooled(Spares::take()); }

}  // namespace slot_pool
