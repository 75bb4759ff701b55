// How a window class's event sinks hold their object for the length of one
// call: the hub may drop or end the object from inside that very call (a
// window's Close removes its handler), and the rest of the handler must
// still find it. The sink locks the owner's shared pointer and does nothing
// once the object is gone. Every such object is owned by a shared pointer
// from its making; one that is not raises std::bad_weak_ptr here, so its
// sinks are never bound to an object whose life nothing guards.
#pragma once

#include <functional>
#include <memory>

template <typename Self>
std::function<std::shared_ptr<Self>()> Keeper(Self* self) {
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(self->shared_from_this());
  return [weak] { return weak.lock(); };
}
