// Events of the automation objects (a command-bar button's Click, a dialog
// control's Change, ...), delivered synchronously on the host's one thread.
//
// Several sinks per event, called in subscription order. Subscribe gives a
// handle; dropping or resetting it ends the subscription, which is how a
// handler "lets go of its control". Both ending a subscription and releasing
// the object that owns the event are safe from inside a sink: Raise works on
// a snapshot and keeps the sink list alive until it returns, and skips sinks
// whose subscription ended meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::office {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Ends the subscription now; harmless when already ended.
  void Reset() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  bool Active() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

template <typename... Args>
class Event {
 public:
  using Sink = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Sink sink) {
    auto slot = std::make_shared<Slot>(Slot{std::move(sink), true});
    sinks_->push_back(slot);
    std::weak_ptr<Sinks> list = sinks_;
    std::weak_ptr<Slot> weak_slot = slot;
    return Subscription([list, weak_slot] {
      auto s = weak_slot.lock();
      if (!s) return;
      s->active = false;
      if (auto l = list.lock()) std::erase(*l, s);
    });
  }

  // Calls every sink subscribed when the call starts and still subscribed
  // when its turn comes. Arguments passed by reference (a Cancel flag) are
  // seen and changed by every sink in turn.
  void Raise(Args... args) {
    auto keep = sinks_;
    auto snapshot = *keep;
    for (const auto& slot : snapshot) {
      if (slot->active) slot->sink(args...);
    }
  }

  size_t SinkCount() const { return sinks_->size(); }

 private:
  struct Slot {
    Sink sink;
    bool active;
  };
  using Sinks = std::vector<std::shared_ptr<Slot>>;
  std::shared_ptr<Sinks> sinks_ = std::make_shared<Sinks>();
};

}  // namespace platform::office
