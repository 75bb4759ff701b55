// The stored command bars of item windows: one shared set of bars, their
// stored (not temporary) controls and each bar's visibility.
//
// A new item window's bars start as a copy of the set, without temporary
// controls. Adding or deleting a stored bar or control, or changing one,
// in any item window writes through to the set, bar by bar (the last
// window to write a bar wins); windows already open keep what they show.
// So a window opened after another one removed a bar no longer shows it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/office/bar_spec.h"
#include "platform/office/command_bars.h"

namespace platform::office {

class InspectorBarStore : public StoredBarSink, public std::enable_shared_from_this<InspectorBarStore> {
 public:
  // `stored` is the set the session starts with (a fixture, or what the
  // host kept from an earlier session); temporary controls are dropped.
  static std::shared_ptr<InspectorBarStore> Create(std::vector<BarSpec> stored);

  // The bars of a new item window.
  std::shared_ptr<CommandBars> NewInspectorBars();

  const std::vector<BarSpec>& StoredBars() const { return bars_; }
  // Called with the whole set after every change written through, so the
  // host can keep it for the next session.
  void OnChange(std::function<void(const std::vector<BarSpec>&)> sink) { on_change_ = std::move(sink); }

  void BarWritten(const BarSpec& bar) override;
  void BarDeleted(uint64_t key) override;

 private:
  explicit InspectorBarStore(std::vector<BarSpec> stored);

  std::vector<BarSpec> bars_;
  std::function<void(const std::vector<BarSpec>&)> on_change_;
};

}  // namespace platform::office
