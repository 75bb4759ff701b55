// How a window class's event sinks hold their object for the length of one
// call: the hub may drop or end the object from inside that very call (a
// window's Close removes its handler), and the rest of the handler must
// still find it. The sink locks the owner's shared pointer; an object that
// no shared pointer owns (a test's local one) is reached directly, as its
// owner then guarantees its life.
#pragma once

#include <functional>
#include <memory>

template <typename Self>
std::function<std::shared_ptr<Self>()> Keeper(Self* self) {
  std::weak_ptr<Self> weak = self->weak_from_this();
  if (weak.expired()) return [self] { return std::shared_ptr<Self>(std::shared_ptr<Self>(), self); };
  return [weak] { return weak.lock(); };
}
