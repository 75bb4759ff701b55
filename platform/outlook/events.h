// Events of the object model: a source keeps its sinks, called in the order
// they subscribed; a sink lives as long as the Subscription handle that
// Subscribe returned, and dropping (or resetting) the handle ends it.
//
// Firing works on a copy of the sink list, so a sink may unsubscribe itself
// or others, subscribe new sinks (called from the next firing on) or release
// the object that fires, all from inside its own call. A sink dropped by an
// earlier sink of the same firing is not called.
// Single-threaded: the host's thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::outlook {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<void> sink) : sink_(std::move(sink)) {}

  bool Active() const { return sink_ != nullptr; }
  void Reset() { sink_.reset(); }

 private:
  std::shared_ptr<void> sink_;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    auto sink = std::make_shared<Handler>(std::move(handler));
    sinks_.push_back(sink);
    return Subscription(sink);
  }

  void Fire(Args... args) {
    std::erase_if(sinks_, [](const std::weak_ptr<Handler>& s) { return s.expired(); });
    std::vector<std::weak_ptr<Handler>> snapshot = sinks_;
    // Only locals from here on: a sink may destroy the owner of this event.
    for (const auto& weak : snapshot) {
      if (auto sink = weak.lock()) (*sink)(args...);
    }
  }

  size_t SinkCount() const {
    size_t n = 0;
    for (const auto& s : sinks_) n += s.expired() ? 0 : 1;
    return n;
  }

 private:
  std::vector<std::weak_ptr<Handler>> sinks_;
};

}  // namespace platform::outlook
