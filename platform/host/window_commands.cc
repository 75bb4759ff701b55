// Explorers and item windows: open, close, activate, switch folders and
// views, select, the reading pane, and the list of open windows.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/mail_typing.h"
#include "platform/host/script_values.h"
#include "platform/host/session_lookup.h"
#include "platform/host/text_table.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/session.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

std::string ArgOrEmpty(const ScriptCommand& command, size_t index) {
  // An argument past the end reads as "", which FindExplorer and FindInspector take to mean the
  // active window.
  return index < command.args.size() ? command.args[index] : std::string();
}

void ExplorerOpen(HostSession& host, const ScriptCommand& command) {
  // With no argument, the new explorer shows the default inbox.
  auto folder = command.args.empty() ? host.ns().GetDefaultFolder(outlook::kFolderInbox)
                                     : FindFolder(host, command.args[0]);
  host.app().Explorers()->Add(folder);
}

void ExplorerClose(HostSession& host, const ScriptCommand& command) {
  FindExplorer(host, ArgOrEmpty(command, 0))->Close();
}

void ExplorerActivate(HostSession& host, const ScriptCommand& command) {
  FindExplorer(host, command.args[0])->Activate();
}

void ExplorerEvent(HostSession& host, const ScriptCommand& command) {
  // Raises each of these three events by performing the action behind it on the window= explorer,
  // or on the active one.
  auto explorer = CommandExplorer(host, command);
  const std::string& event = command.args[0];
  if (event == "Activate") {
    explorer->Activate();
  } else if (event == "BeforeMaximize") {
    explorer->Maximize();
  } else if (event == "BeforeMinimize") {
    explorer->Minimize();
  } else {
    // The other events come from what causes them: explorer folder, view,
    // select and close.
    throw std::invalid_argument("\"" + event + "\" is not Activate, BeforeMaximize or BeforeMinimize");
  }
}

void ExplorerFolder(HostSession& host, const ScriptCommand& command) {
  CommandExplorer(host, command)->SetCurrentFolder(FindFolder(host, command.args[0]));
}

void ExplorerView(HostSession& host, const ScriptCommand& command) {
  CommandExplorer(host, command)->SetCurrentView(command.args[0]);
}

void ExplorerSelect(HostSession& host, const ScriptCommand& command) {
  auto explorer = CommandExplorer(host, command);
  auto folder = explorer->CurrentFolder();
  // With no subjects, the selection is cleared, even when the explorer shows no folder. Each
  // subject selects the first item bearing it.
  if (!folder && !command.args.empty()) throw std::invalid_argument("the explorer shows no folder");
  std::vector<std::shared_ptr<outlook::Item>> items;
  for (const auto& subject : command.args) items.push_back(FindItem(folder, subject));
  explorer->SetSelection(std::move(items));
}

void ExplorerPane(HostSession& host, const ScriptCommand& command) {
  CommandExplorer(host, command)->SetPaneVisible(outlook::kOlPreview, ReadSwitch(command.args[0]));
}

void ExplorerBeside(HostSession& host, const ScriptCommand& command) {
  std::vector<std::shared_ptr<outlook::MAPIFolder>> folders;
  // Every name must resolve before the explorer is changed, so one unknown folder leaves the
  // previous list in place.
  for (const auto& name : command.args) folders.push_back(FindFolder(host, name));
  CommandExplorer(host, command)->SetFoldersShownBeside(std::move(folders));
}

void InspectorOpen(HostSession& host, const ScriptCommand& command) {
  FindItem(CommandFolder(host, command), command.args[0])->Display();
}

// The user's close: the item hears Close first (an add-in may ask about
// unsaved changes there, or cancel); unsaved changes are then dropped, or
// kept with "save".
void InspectorClose(HostSession& host, const ScriptCommand& command) {
  std::string number;
  bool save = false;
  // "save" may appear anywhere. The first other argument is the window number, and a second one
  // throws. "2 save" and "save 2" act alike.
  for (const auto& arg : command.args) {
    if (arg == "save") {
      save = true;
    } else if (number.empty()) {
      number = arg;
    } else {
      throw std::invalid_argument("\"" + arg + "\" is neither a window number nor save");
    }
  }
  FindInspector(host, number)->Close(save ? outlook::kOlSave : outlook::kOlDiscard);
}

void InspectorActivate(HostSession& host, const ScriptCommand& command) {
  FindInspector(host, command.args[0])->Activate();
}

void InspectorSave(HostSession& host, const ScriptCommand& command) {
  FindInspector(host, ArgOrEmpty(command, 0))->SaveAsUser();
}

// The user types into a mail's own field, or edits a control of the item
// window's form page; a control is bound to the item, so the value lands
// there as the control's own kind.
// The item window that window= names, else the active one.
std::shared_ptr<outlook::Inspector> CommandInspector(HostSession& host, const ScriptCommand& command) {
  std::string number;
  // window= must name an item window. Its index becomes the number text, and without window= the
  // empty text selects the active item window.
  if (auto window = command.Option("window")) {
    WindowRef ref = ReadWindowRef(*window);
    if (ref.kind != WindowKind::kInspector) throw std::invalid_argument("window= must name an item window here");
    number = std::to_string(ref.index);
  }
  return FindInspector(host, number);
}

// The control the command names on its item window's form page.
std::shared_ptr<outlook::FormControl> PageControl(outlook::Inspector& inspector, const ScriptCommand& command) {
  // Looks on the page named by page=, defaulting to "Activity", for the control named in args[0].
  return inspector.ModifiedFormPages(command.Option("page").value_or("Activity"))->Controls(command.args[0]);
}

void InspectorEdit(HostSession& host, const ScriptCommand& command) {
  auto inspector = CommandInspector(host, command);
  // Without page=, TypeIntoMail gets the first chance. Only when it returns false is the control
  // on the form page edited.
  if (!command.Option("page") && TypeIntoMail(*inspector, command.args[0], command.args[1])) return;
  auto control = PageControl(*inspector, command);
  const std::string& value = command.args[1];
  outlook::Variant current = control->Value();
  // The control's current value decides how the text is read. A date-valued control takes
  // ReadDate, a bool-valued control such as a check box takes ReadSwitch, and anything else takes
  // the raw text.
  if (std::holds_alternative<outlook::VariantDate>(current)) {
    control->SetValue(ReadDate(value));
  } else if (std::holds_alternative<bool>(current)) {
    control->SetValue(ReadSwitch(value));
  } else {
    control->SetValue(value);
  }
}

// One line: the control's name, its text in quotes and, for a combo box,
// its choices in brackets.
void InspectorShow(HostSession& host, const ScriptCommand& command) {
  auto control = PageControl(*CommandInspector(host, command), command);
  auto quoted = [](const std::string& text) { return "\"" + OneLine(text) + "\""; };
  std::string line = "control " + control->Name() + " " + quoted(control->Text());
  // Only controls with a list get the bracketed choices; others print the name and text alone.
  if (control->HasList()) {
    std::string entries;
    for (const auto& entry : control->List()) entries += (entries.empty() ? "" : ", ") + quoted(entry);
    line += " [" + entries + "]";
  }
  host.out() << line << '\n';
}

void Windows(HostSession& host, const ScriptCommand&) {
  // Lists explorers, then item windows, each numbered from 1 in enumeration order. The active
  // window is marked by comparing pointers with ActiveWindow's result.
  ActiveWindowRef active = ActiveWindow(host);
  std::vector<std::vector<std::string>> rows;
  auto explorers = host.app().Explorers()->Enumerate();
  for (size_t i = 0; i < explorers.size(); ++i) {
    const auto& e = explorers[i];
    auto folder = e->CurrentFolder();
    rows.push_back({"explorer:" + std::to_string(i + 1), OneLine(e->Caption()),
                    folder ? OneLine(folder->FolderPath()) : "", OneLine(e->CurrentView()),
                    e == active.explorer ? "active" : ""});
  }
  auto inspectors = host.app().Inspectors()->Enumerate();
  for (size_t i = 0; i < inspectors.size(); ++i) {
    const auto& w = inspectors[i];
    // An item window has no view, and its folder column is the path of its current item's parent
    // folder.
    rows.push_back({"inspector:" + std::to_string(i + 1), OneLine(w->Caption()),
                    OneLine(w->CurrentItem()->Parent()->FolderPath()), "", w == active.inspector ? "active" : ""});
  }
  WriteTable(host.out(), {"window", "caption", "folder", "view", ""}, rows);
}

}  // namespace

const std::vector<HandlerBinding>& WindowHandlers() {
  using enum CommandId;
  // Built once on first use; binds each window command id to its handler.
  static const std::vector<HandlerBinding> table = {
      {kExplorerOpen, ExplorerOpen},         {kExplorerClose, ExplorerClose},
      {kExplorerActivate, ExplorerActivate}, {kExplorerEvent, ExplorerEvent},
      {kExplorerFolder, ExplorerFolder},     {kExplorerView, ExplorerView},
      {kExplorerSelect, ExplorerSelect},     {kExplorerPane, ExplorerPane},
      {kExplorerBeside, ExplorerBeside},     {kInspectorEdit, InspectorEdit},
      {kInspectorShow, InspectorShow},
      {kInspectorOpen, InspectorOpen},       {kInspectorClose, InspectorClose},
      {kInspectorActivate, InspectorActivate}, {kInspectorSave, InspectorSave},
      {kWindows, Windows},
  };
  return table;
}

}  // namespace platform::host
