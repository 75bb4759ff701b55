#include "common/slot_pool.h"

#include <memory>
#include <vector>

#include "common/recycling_allocator.h"
#include "common/slot_line.h"
#include "common/trace.h"

TV_VERSION_RECORD(slot_pool_cc)

namespace {

// Enough for the slots of a granule and its level lists; more are freed.
constexpr size_t kMostSpares = 4096;

class Spares {
 public:
  ~Spares() {
    closed = true;
    for (Slot* slot : slots_) delete slot;
  }

  Slot* take() {
    if (slots_.empty()) return new Slot;
    Slot* slot = slots_.back();
    slots_.pop_back();
    return slot;
  }

  void giveBack(Slot* slot) {
    if (slots_.size() < kMostSpares) {
      slots_.push_back(slot);
    } else {
      delete slot;
    }
  }

  // Set once the thread's spares are gone (its exit): a slot let go later on
  // that thread is freed. A plain flag stays readable until the thread ends.
  static thread_local bool closed;

 private:
  std::vector<Slot*> slots_;
};

thread_local bool Spares::closed = false;

Spares& spares() {
  thread_local Spares threadSpares;
  return threadSpares;
}

struct GiveBack {
  void operator()(Slot* slot) const noexcept {
    if (Spares::closed) {
      delete slot;
    } else {
      spares().giveBack(slot);
    }
  }
};

// The shared count comes from spares too.
SlotPtr pooled(Slot* slot) { return SlotPtr(slot, GiveBack(), RecyclingAllocator<char>()); }

}  // namespace

namespace slot_pool {

SlotPtr fromLine(std::string_view line) {
  TRACE_FUNCTION("Slot", "Slot");
  TRACE(0, "build slot from line:" << line);
  Slot* slot = spares().take();
  SlotPtr held = pooled(slot);
  replaceWithSlotLine(line, *slot);
  return held;
}

SlotPtr copyOf(const Slot& original) {
  Slot* slot = spares().take();
  SlotPtr held = pooled(slot);
  *slot = original;
  return held;
}

SlotPtr forOverwriting() { return pooled(spares().take()); }

}  // namespace slot_pool
