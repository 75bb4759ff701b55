// A thread's spare items of one kind, kept for what it makes next: building
// into an item already there spares the allocations a fresh one would make.
//
// At most `Most` are kept; an item given back beyond them, and every one
// left when the thread ends, is freed. Any thread may give back what another
// took: the item joins the spares of the thread that gives it back, or is
// freed at once when that thread's spares are gone (its exit).
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "common/version.h"

TV_VERSION_RECORD(thread_spares_h)

template <typename Item, Item* (*Make)(), void (*Free)(Item*), std::size_t Most = 4096>
class ThreadSpares {
 public:
  static Item* take() {
    if (closed) return Make();
    std::vector<Item*>& items = mine().items_;
    if (items.empty()) return Make();
    Item* item = items.back();
    items.pop_back();
    return item;
  }

  static void giveBack(Item* item) noexcept {
    if (closed || !mine().keep(item)) Free(item);
  }

  ThreadSpares(const ThreadSpares&) = delete;
  ThreadSpares& operator=(const ThreadSpares&) = delete;

 private:
  ThreadSpares() = default;
  ~ThreadSpares() {
    closed = true;
    for (Item* item : items_) Free(item);
  }

  static ThreadSpares& mine() {
    thread_local ThreadSpares spares;
    return spares;
  }

  bool keep(Item* item) noexcept {
    if (items_.size() == items_.capacity()) {
      if (items_.size() >= Most) return false;
      try {
        items_.reserve(items_.empty() ? 64 : 2 * items_.size());
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    items_.push_back(item);
    return true;
  }

  // Set once this thread's spares are gone; a plain flag stays readable
  // until the thread ends.
  static thread_local bool closed;

  std::vector<Item*> items_;
};

template <typename Item, Item* (*Make)(), void (*Free)(Item*), std::size_t Most>
thread_local bool ThreadSpares<Item, Make, Free, Most>::closed = false;
