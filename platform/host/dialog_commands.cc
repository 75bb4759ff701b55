// Dialogs and message boxes as the user meets them: what the front dialog
// shows, filling its controls, its buttons and keys, and the answers that
// the next message boxes get.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/host/text_table.h"
#include "platform/host/ui_text.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/recorder.h"
#include "platform/ui/screen.h"

namespace platform::host {
namespace {

namespace ui = platform::ui;

// The dialog of the form= option (design name or caption), else the front one.
ui::Form& CommandForm(const ScriptCommand& command) {
  // A form= name that matches no open dialog fails here; it never falls back to the front dialog.
  if (auto name = command.Option("form")) {
    if (ui::Form* form = ui::FindOpenForm(*name)) return *form;
    throw std::invalid_argument("no dialog \"" + *name + "\" is shown");
  }
  // The last of the open forms counts as the front one, so with no dialog shown every dialog
  // command fails before its arguments are looked at.
  auto open = ui::OpenForms();
  if (open.empty()) throw std::invalid_argument("no dialog is shown");
  return *open.back();
}

// Clicks only when the current state differs from the wanted one, so the box's click handling runs
// once at most. Only kChecked counts as on; any other value counts as off.
void Tick(ui::CheckBox& box, bool on) {
  if ((box.Value() == ui::CheckBox::kChecked) != on) box.UserClick();
}

void DialogShow(HostSession& host, const ScriptCommand& command) { WriteForm(host.out(), CommandForm(command)); }

// The user's way of giving a control a value, by its kind.
void DialogSet(HostSession&, const ScriptCommand& command) {
  // The control's kind decides how the value is given, in this order: text box, check box, combo
  // box.
  auto control = CommandForm(command).Find(command.args[0]);
  const std::string& value = command.args[1];
  if (auto text = std::dynamic_pointer_cast<ui::TextBox>(control)) return text->UserType(value);
  if (auto box = std::dynamic_pointer_cast<ui::CheckBox>(control)) return Tick(*box, ReadSwitch(value));
  if (auto combo = std::dynamic_pointer_cast<ui::ComboBox>(control)) {
    // An exact match with a list entry picks the first such entry by index. With no match the
    // value is typed into the combo instead, so text outside the list still reaches it.
    for (int i = 0; i < combo->ListCount(); ++i) {
      if (combo->List(i) == value) return combo->UserPick(i);
    }
    return combo->UserType(value);
  }
  throw std::invalid_argument("\"" + command.args[0] + "\" takes no value");
}

void DialogPick(HostSession&, const ScriptCommand& command) {
  // Unlike `dialog set`, this picks by the entry's text and never falls back to typing.
  CommandForm(command).Find<ui::ComboBox>(command.args[0])->UserPick(command.args[1]);
}

void DialogType(HostSession&, const ScriptCommand& command) {
  auto control = CommandForm(command).Find(command.args[0]);
  // Only text boxes and combo boxes take typing; check boxes, buttons and any other kind are
  // refused.
  if (auto text = std::dynamic_pointer_cast<ui::TextBox>(control)) return text->UserType(command.args[1]);
  if (auto combo = std::dynamic_pointer_cast<ui::ComboBox>(control)) return combo->UserType(command.args[1]);
  throw std::invalid_argument("\"" + command.args[0] + "\" takes no typing");
}

// Without on/off the box is clicked once, as the user does.
void DialogTick(HostSession&, const ScriptCommand& command) {
  auto box = CommandForm(command).Find<ui::CheckBox>(command.args[0]);
  if (command.args.size() < 2) return box->UserClick();
  // With a second argument the box is set to on or off, and is left alone when it already matches.
  Tick(*box, ReadSwitch(command.args[1]));
}

void DialogClick(HostSession&, const ScriptCommand& command) {
  CommandForm(command).Find<ui::CommandButton>(command.args[0])->UserClick();
}

// Enter, Escape and close act on the form as a whole, so they take no control name.
void DialogEnter(HostSession&, const ScriptCommand& command) { CommandForm(command).UserPressEnter(); }

void DialogEscape(HostSession&, const ScriptCommand& command) { CommandForm(command).UserPressEscape(); }

void DialogClose(HostSession&, const ScriptCommand& command) { CommandForm(command).UserClose(); }

void DialogLog(HostSession& host, const ScriptCommand&) {
  // Each record prints as form, then .control when there is one, then the action, then the value
  // quoted on one line when it is not empty. For example, a record with form "Send", no control,
  // action "close" and no value prints "Send close".
  for (const auto& r : ui::Recorded()) {
    host.out() << r.form << (r.control.empty() ? "" : "." + r.control) << ' ' << r.action
               << (r.value.empty() ? "" : " \"" + OneLine(r.value) + "\"") << '\n';
  }
}

void Answer(HostSession&, const ScriptCommand& command) {
  // Every word is read before any answer is queued, so one bad word throws and leaves no answers
  // from this line queued.
  std::vector<ui::Answer> answers;
  for (const auto& word : command.args) answers.push_back(ReadAnswer(word));
  // The answers are queued in argument order, each with the same prompt= text, or an empty prompt
  // when the option is absent.
  for (ui::Answer answer : answers) ui::ScriptAnswer(answer, command.Option("prompt").value_or(""));
}

}  // namespace

const std::vector<HandlerBinding>& DialogHandlers() {
  using enum CommandId;
  // Built once on first use and then shared. Each dialog id is paired with its handler for the
  // interpreter to bind.
  static const std::vector<HandlerBinding> table = {
      {kDialogShow, DialogShow},   {kDialogSet, DialogSet},     {kDialogPick, DialogPick},
      {kDialogType, DialogType},   {kDialogTick, DialogTick},   {kDialogClick, DialogClick},
      {kDialogEnter, DialogEnter}, {kDialogEscape, DialogEscape}, {kDialogClose, DialogClose}, {kDialogLog, DialogLog},
      {kAnswer, Answer},
  };
  return table;
}

}  // namespace platform::host
