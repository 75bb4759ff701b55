// One command bar ("Standard", "Menu Bar", an add-in's own) or the bar of a
// pop-up's entries.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/office/bar_spec.h"

namespace platform::office {

class CommandBarControl;
class CommandBarControls;
class CommandBarPopup;
class CommandBars;

class CommandBar : public std::enable_shared_from_this<CommandBar> {
 public:
  // Builds a bar and its controls from `spec`; `owner` is the window's
  // bars, `popup` the pop-up whose entries it holds (one of them is set).
  static std::shared_ptr<CommandBar> Create(const BarSpec& spec, std::weak_ptr<CommandBars> owner,
                                            std::weak_ptr<CommandBarPopup> popup);

  const std::string& Name() const { return Get(&BarSpec::name); }
  bool Visible() const { return Get(&BarSpec::visible); }
  void SetVisible(bool visible) { Set(&BarSpec::visible, visible); }
  int Position() const { return Get(&BarSpec::position); }
  void SetPosition(int position) { Set(&BarSpec::position, position); }
  bool BuiltIn() const { return Get(&BarSpec::built_in); }
  std::shared_ptr<CommandBarControls> Controls() const;

  // Removes the bar from its window; raises for a built-in bar.
  void Delete();

  // The first control on this bar itself (not inside pop-ups) with exactly
  // that tag, or that id, or null. Give one of them.
  struct FindCriteria {
    std::optional<int> id = std::nullopt;
    std::optional<std::string> tag = std::nullopt;
  };
  std::shared_ptr<CommandBarControl> FindControl(const FindCriteria& criteria) const;

  // The bar as data; `stored_only` leaves temporary controls out.
  BarSpec Snapshot(bool stored_only) const;

  // Used by the controls: the window's bars (through pop-ups), and the
  // notice that a stored part of this bar changed.
  std::shared_ptr<CommandBars> Bars() const;
  void Written() const;
  uint64_t Key() const { return props_.key; }

 private:
  CommandBar(BarSpec props, std::weak_ptr<CommandBars> owner, std::weak_ptr<CommandBarPopup> popup);
  void CheckAlive() const;
  template <typename T>
  const T& Get(T BarSpec::*field) const {
    CheckAlive();
    return props_.*field;
  }
  template <typename T>
  void Set(T BarSpec::*field, T value) {
    CheckAlive();
    props_.*field = value;
    Written();
  }

  BarSpec props_;  // `controls` unused: the live controls are in controls_
  std::weak_ptr<CommandBars> owner_;
  std::weak_ptr<CommandBarPopup> popup_;
  std::shared_ptr<CommandBarControls> controls_;
  bool deleted_ = false;
};

}  // namespace platform::office
