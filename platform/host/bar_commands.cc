// Command bars as the user meets them: pressing buttons, picking combo-box
// entries, and the bar trees; plus fixtures that take a control off a
// window's bars or leave one behind.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/host/session_lookup.h"
#include "platform/host/text_table.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bars.h"

namespace platform::host {
namespace {

namespace office = platform::office;

void Click(HostSession& host, const ScriptCommand& command) {
  // The control is searched for as a button kind. A true result from UserClick is reported only
  // for built-in buttons.
  auto button = std::dynamic_pointer_cast<office::CommandBarButton>(
      FindControl(host, command, command.args[0], office::kControlButton));
  if (!button) throw std::logic_error("a button control that is no CommandBarButton");
  if (button->UserClick() && button->BuiltIn()) host.out() << "the button's own command was cancelled\n";
}

void Pick(HostSession& host, const ScriptCommand& command) {
  auto combo = std::dynamic_pointer_cast<office::CommandBarComboBox>(
      FindControl(host, command, command.args[0], office::kControlComboBox));
  if (!combo) throw std::logic_error("a combo-box control that is no CommandBarComboBox");
  // List positions run from 1 to ListCount. The entry whose text equals the argument exactly is
  // picked, and of two equal entries the earlier one wins.
  for (int i = 1; i <= combo->ListCount(); ++i) {
    if (combo->List(i) == command.args[1]) return combo->UserPick(i);
  }
  throw std::invalid_argument("the combo box has no entry \"" + command.args[1] + "\"");
}

std::string ControlKind(int type) {
  switch (type) {
    case office::kControlButton: return "button";
    case office::kControlComboBox: return "combo";
    case office::kControlPopup: return "popup";
  }
  return "control";
}

// Example: a combo captioned Size, with list Small, Large, list_index 2 and text Large, not
// built-in, gives combo "Size" text="Large" ["Small", "Large"*]. A tag appears only when it is set
// and an id only for a built-in control. The flags always follow in the same order.
std::string ControlLine(const office::ControlSpec& c) {
  std::string line = ControlKind(c.type);
  line += " \"" + OneLine(c.caption) + "\"";
  if (!c.tag.empty()) line += " tag=\"" + OneLine(c.tag) + "\"";
  if (c.BuiltIn()) line += " id=" + std::to_string(c.id);
  if (c.type == office::kControlComboBox) {
    line += " text=\"" + OneLine(c.text) + "\" [";
    for (size_t i = 0; i < c.list.size(); ++i) {
      // list_index is 1-based, so entry i is starred when i + 1 equals it. An index of 0 stars
      // none.
      line += (i ? ", \"" : "\"") + OneLine(c.list[i]) + "\"" + (static_cast<int>(i) + 1 == c.list_index ? "*" : "");
    }
    line += "]";
  }
  if (c.temporary) line += " temporary";
  if (!c.visible) line += " hidden";
  if (!c.enabled) line += " disabled";
  if (c.begin_group) line += " group";
  return line;
}

void WriteControls(std::ostream& out, const std::vector<office::ControlSpec>& controls, int depth) {
  for (size_t i = 0; i < controls.size(); ++i) {
    // Each level is indented two spaces more and numbered from 1 on its own. Bars starts at depth
    // 1, so top-level controls sit two spaces under their bar's line.
    out << std::string(depth * 2, ' ') << i + 1 << ". " << ControlLine(controls[i]) << '\n';
    WriteControls(out, controls[i].children, depth + 1);
  }
}

void Bars(HostSession& host, const ScriptCommand& command) {
  for (const auto& bar : CommandWindowBars(host, command)->Snapshot()) {
    host.out() << "bar \"" << OneLine(bar.name) << "\"" << (bar.visible ? "" : " hidden")
               << " position=" << bar.position << '\n';
    WriteControls(host.out(), bar.controls, 1);
  }
}

// A number names a built-in control by its id.
void ControlRemove(HostSession& host, const ScriptCommand& command) {
  const std::string& name = command.args[0];
  // A name made only of digits is always taken as an id. A control whose caption or tag is all
  // digits therefore cannot be removed by that name.
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
    int id = ReadNumber(name, 1, 1000000);
    for (const auto& bar : *CommandWindowBars(host, command)) {
      // With bar=, only the bar of that name is searched. The first control with the id, in bar
      // order, is deleted.
      if (command.Option("bar") && bar->Name() != *command.Option("bar")) continue;
      if (auto control = bar->FindControl({.id = id})) return control->Delete();
    }
    throw std::invalid_argument("no control with the id " + name);
  }
  FindControl(host, command, name)->Delete();
}

// A built-in control by its id, else a plain button; either stored, not
// temporary, as a left-over from an earlier session is.
void ControlPlant(HostSession& host, const ScriptCommand& command) {
  // The bar defaults to Standard. before= may range up to one past the current control count.
  auto bar = CommandWindowBars(host, command)->Item(command.Option("bar").value_or("Standard"));
  std::optional<int> before;
  if (auto v = command.Option("before")) before = ReadNumber(*v, 1, bar->Controls()->Count() + 1);
  int type = office::kControlButton;
  std::optional<int> id;
  if (auto v = command.Option("id")) {
    id = ReadNumber(*v, 1, 1000000);
    // With id=, the new control takes the built-in control's type. Without it a caption is
    // required, and the control is a button.
    auto built_in = office::BuiltInControl(*id);
    if (!built_in) throw std::invalid_argument("no built-in control has the id " + *v);
    type = built_in->type;
  } else if (command.args.empty()) {
    throw std::invalid_argument("give a caption or id=");
  }
  auto control = bar->Controls()->Add(type, id, std::nullopt, before, false);
  // A caption given together with id= is set on the built-in control as well.
  if (!command.args.empty()) control->SetCaption(command.args[0]);
  if (auto tag = command.Option("tag")) control->SetTag(*tag);
}

}  // namespace

const std::vector<HandlerBinding>& BarHandlers() {
  using enum CommandId;
  // Binds the five command-bar commands to their handlers. The table is built once, on the first
  // call.
  static const std::vector<HandlerBinding> table = {
      {kClick, Click}, {kPick, Pick}, {kBars, Bars}, {kControlRemove, ControlRemove}, {kControlPlant, ControlPlant},
  };
  return table;
}

}  // namespace platform::host
