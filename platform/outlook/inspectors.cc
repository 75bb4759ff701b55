/*
 * Keeps the session's open item windows in the order they were inserted, and answers the count,
 * 1-based lookups and which window is in front.
 */
#include "platform/outlook/inspectors.h"

#include "platform/outlook/error.h"
#include "platform/outlook/inspector.h"

namespace platform::outlook {

int Inspectors::Count() {
  Enter("Count");
  return static_cast<int>(open_.size());
}

std::shared_ptr<Inspector> Inspectors::Item(int index) {
  Enter("Item");
  CheckIndex(Kind(), index, open_.size());
  // Index 1 is the first inserted window, held at position 0.
  return open_[index - 1];
}

std::vector<std::shared_ptr<Inspector>> Inspectors::Enumerate() {
  Enter("Enumerate");
  return open_;
}

void Inspectors::Remove(const Inspector* inspector) {
  std::erase_if(open_, [&](const std::shared_ptr<Inspector>& i) { return i.get() == inspector; });
}

std::shared_ptr<Inspector> Inspectors::Front() const {
  std::shared_ptr<Inspector> front;
  for (const auto& i : open_) {
    if (i->state() != WindowState::kOpen) continue;
    // Only fully open windows count, and the latest activation wins. On equal stamps the earlier
    // window stays, and the result is null when no window is open.
    if (!front || i->activated() > front->activated()) front = i;
  }
  return front;
}

}  // namespace platform::outlook
