/*
 * Holds one bar's controls in order and builds them from control specs. Add turns a type or
 * built-in id into a spec. Insert makes the matching control class, links it back to this
 * collection, gives a pop-up its own bar of entries and writes stored changes through the parent
 * bar. Positions count from 1, and Remove and IndexOf match controls by pointer identity.
 */
#include "platform/office/command_bar_controls.h"

#include <algorithm>

#include "platform/office/automation_error.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_popup.h"

namespace platform::office {
namespace {

// Only the three known types get a control object; any other type raises here as well as in Add.
std::shared_ptr<CommandBarControl> MakeControl(const ControlSpec& spec) {
  switch (spec.type) {
    case kControlButton:
      return std::make_shared<CommandBarButton>(spec);
    case kControlComboBox:
      return std::make_shared<CommandBarComboBox>(spec);
    case kControlPopup:
      return std::make_shared<CommandBarPopup>(spec);
    default:
      throw AutomationError(kErrInvalidCall, "Unknown control type " + std::to_string(spec.type));
  }
}

}  // namespace

int CommandBarControls::Count() const { return static_cast<int>(controls_.size()); }

std::shared_ptr<CommandBarControl> CommandBarControls::Item(int index) const {
  if (index < 1 || index > Count()) {
    throw AutomationError(kErrSubscript, "No control at position " + std::to_string(index));
  }
  return controls_[static_cast<size_t>(index - 1)];
}

// A scan from the front, so with duplicate captions the lowest position wins; the match is exact
// and case-sensitive.
std::shared_ptr<CommandBarControl> CommandBarControls::Item(const std::string& caption) const {
  for (const auto& c : controls_) {
    if (c->Caption() == caption) return c;
  }
  throw AutomationError(kErrSubscript, "No control with the caption \"" + caption + "\"");
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(int type, std::optional<int> id,
                                                           std::optional<std::string> parameter,
                                                           std::optional<int> before, bool temporary) {
  ControlSpec spec;
  // A built-in id takes its whole spec, type included, so the `type` argument only decides the
  // kind of a custom control.
  if (id && *id != kCustomControlId) {
    auto built_in = BuiltInControl(*id);
    if (!built_in) throw AutomationError(kErrInvalidCall, "No built-in control has the id " + std::to_string(*id));
    spec = *built_in;
  } else {
    spec.type = type;
  }
  if (spec.type != kControlButton && spec.type != kControlComboBox && spec.type != kControlPopup) {
    throw AutomationError(kErrInvalidCall, "Unknown control type " + std::to_string(type));
  }
  if (parameter) spec.parameter = *parameter;
  spec.temporary = temporary;
  // The flag is also copied to the spec's direct entries, so the entries of a temporary built-in
  // pop-up are left out of stored snapshots too.
  for (auto& child : spec.children) child.temporary = temporary;
  return Insert(spec, before);
}

std::shared_ptr<CommandBarControl> CommandBarControls::Insert(const ControlSpec& spec,
                                                              std::optional<int> before) {
  // With three controls, before 1 puts the new one first, 4 or no value appends it, and 0 or 5
  // raises.
  const int at = before.value_or(Count() + 1);
  if (at < 1 || at > Count() + 1) {
    throw AutomationError(kErrInvalidCall, "No position " + std::to_string(at) + " to insert before");
  }
  auto control = MakeControl(spec);
  control->parent_ = weak_from_this();
  controls_.insert(controls_.begin() + (at - 1), control);
  // The pop-up's bar is made only after the control exists, so it can point back to the pop-up;
  // until then bar_ is null and the pop-up's snapshot has no entries.
  if (auto popup = std::dynamic_pointer_cast<CommandBarPopup>(control)) {
    BarSpec entries;
    entries.name = spec.caption;
    entries.controls = spec.children;
    popup->bar_ = CommandBar::Create(entries, {}, popup);
  }
  // Only stored controls are written through, and only while the parent bar still exists.
  if (!spec.temporary) {
    if (auto bar = Parent()) bar->Written();
  }
  return control;
}

void CommandBarControls::Remove(const CommandBarControl* control) {
  std::erase_if(controls_, [control](const auto& c) { return c.get() == control; });
}

int CommandBarControls::IndexOf(const CommandBarControl* control) const {
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [control](const auto& c) { return c.get() == control; });
  // 0 means the control is not on this bar; otherwise this is its 1-based position, so the third
  // element gives 3.
  return it == controls_.end() ? 0 : static_cast<int>(it - controls_.begin()) + 1;
}

}  // namespace platform::office
