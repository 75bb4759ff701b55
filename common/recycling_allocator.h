// An allocator that keeps the storage of single objects it frees for the
// next one of the same size, on the thread that freed it. For the small
// bookkeeping records the granularizer makes and drops by the thousand (the
// shared count of a pooled slot, a node of a signature list): a record from
// the spares costs a few instructions, one from the heap a malloc and later
// a free.
//
// Storage freed on a thread whose spares are gone (its exit) goes back to the
// heap; any thread may free what another allocated.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "common/version.h"

TV_VERSION_RECORD(recycling_allocator_h)

namespace recycling_detail {

// The spare blocks of one size on this thread.
template <std::size_t Size>
class Spares {
 public:
  // Enough for the records of a granule and its level lists; more are freed.
  static constexpr std::size_t kMost = 4096;

  ~Spares() {
    closed = true;
    for (void* block : blocks_) ::operator delete(block);
  }

  void* take() {
    if (blocks_.empty()) return ::operator new(Size);
    void* block = blocks_.back();
    blocks_.pop_back();
    return block;
  }

  void giveBack(void* block) noexcept {
    if (blocks_.size() < blocks_.capacity() || (blocks_.size() < kMost && grow())) {
      blocks_.push_back(block);
    } else {
      ::operator delete(block);
    }
  }

  static Spares& mine() {
    thread_local Spares spares;
    return spares;
  }

  // Set once this thread's spares are gone; a plain flag stays readable
  // until the thread ends.
  static thread_local bool closed;

 private:
  bool grow() noexcept {
    try {
      blocks_.reserve(blocks_.empty() ? 64 : 2 * blocks_.size());
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  std::vector<void*> blocks_;
};

template <std::size_t Size>
thread_local bool Spares<Size>::closed = false;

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
    if (n != 1 || Spares::closed) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(Spares::mine().take());
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n != 1 || Spares::closed) {
      ::operator delete(p);
    } else {
      Spares::mine().giveBack(p);
    }
  }

  friend bool operator==(const RecyclingAllocator&, const RecyclingAllocator&) noexcept { return true; }

 private:
  using Spares = recycling_detail::Spares<sizeof(T)>;
};
