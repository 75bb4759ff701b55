/*
 * Keeps the item windows' shared set of stored bars, matched by bar key. It hands each new window
 * a copy and takes its written bars back, reporting the whole set after each change.
 */
#include "platform/office/inspector_bar_store.h"

#include <algorithm>

namespace platform::office {
namespace {

void DropTemporaryControls(std::vector<ControlSpec>& controls) {
  std::erase_if(controls, [](const ControlSpec& c) { return c.temporary; });
  for (auto& c : controls) DropTemporaryControls(c.children);
}

}  // namespace

InspectorBarStore::InspectorBarStore(std::vector<BarSpec> stored) : bars_(std::move(stored)) {
  for (auto& bar : bars_) {
    DropTemporaryControls(bar.controls);
    // A bar without a key gets one, so that later writes from windows can find it.
    if (bar.key == 0) bar.key = NewBarKey();
  }
}

std::shared_ptr<InspectorBarStore> InspectorBarStore::Create(std::vector<BarSpec> stored) {
  return std::shared_ptr<InspectorBarStore>(new InspectorBarStore(std::move(stored)));
}

std::shared_ptr<CommandBars> InspectorBarStore::NewInspectorBars() {
  return CommandBars::Create(bars_, shared_from_this());
}

void InspectorBarStore::BarWritten(const BarSpec& bar) {
  auto it = std::find_if(bars_.begin(), bars_.end(), [&](const BarSpec& b) { return b.key == bar.key; });
  // An unknown key means a bar added in a window, so it is appended; a known key replaces the
  // whole bar.
  if (it == bars_.end()) {
    bars_.push_back(bar);
  } else {
    *it = bar;
  }
  if (on_change_) on_change_(bars_);
}

void InspectorBarStore::BarDeleted(uint64_t key) {
  std::erase_if(bars_, [key](const BarSpec& b) { return b.key == key; });
  if (on_change_) on_change_(bars_);
}

}  // namespace platform::office
