// An allocator that keeps the storage of single objects it frees for the
// next one of the same size, on the thread that freed it (see
// thread_spares.h). For the small bookkeeping records the granularizer makes
// and drops by the thousand (the shared count of a pooled slot, the node of
// a list): a record from the spares costs a few instructions, one from the
// heap a malloc and later a free.
#pragma once

#include <cstddef>
#include <new>

#include "common/thread_spares.h"
#include "common/version.h"

TV_VERSION_RECORD(recycling_allocator_h)

namespace recycling_detail {

template <std::size_t Size>
void* newBlock() {
  return ::operator new(Size);
}
inline void deleteBlock(void* block) { ::operator delete(block); }

template <std::size_t Size>
using BlockSpares = ThreadSpares<void, &newBlock<Size>, &deleteBlock>;

}  // namespace recycling_detail

template <typename T>
class RecyclingAllocator {
 public:
  using value_type = T;

  RecyclingAllocator() noexcept = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from plain operator new");
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(Spares::take());
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1) {
      ::operator delete(p);
    } else {
      Spares::giveBack(p);
    }
  }

  friend bool operator==(const RecyclingAllocator&, const RecyclingAllocator&) noexcept { return true; }

 private:
  using Spares = recycling_detail::BlockSpares<sizeof(T)>;
};
