/*
 * Resolves the names and numbers in script commands into live session objects. Folders are found
 * by path or by a name search across the stores, items by subject, explorers and item windows by
 * number or by being active, and command bar controls by caption or tag. Commands pick their
 * target through the folder=, window= and bar= options. Without them, they fall back to a default
 * folder, the active explorer or the most recently activated window. Misses throw
 * std::invalid_argument with a message naming what was asked for and, for folders and controls,
 * what could explain the miss.
 */
#include "platform/host/session_lookup.h"

#include <stdexcept>
#include <vector>

#include "platform/host/addin_set.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/host/text_table.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/win/system_root.h"

namespace platform::host {

namespace outlook = platform::outlook;
namespace office = platform::office;
using FolderPtr = std::shared_ptr<outlook::MAPIFolder>;

namespace {

// "Personal\Inbox\Work" gives {"Personal", "Inbox", "Work"}. Empty pieces from doubled or trailing
// backslashes are skipped, and the loop runs while start <= size so that the last piece is kept.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t cut = path.find('\\', start);
    if (cut == std::string::npos) cut = path.size();
    if (cut > start) parts.push_back(path.substr(start, cut - start));
    start = cut + 1;
  }
  return parts;
}

// Every direct child is checked before any subfolder is searched, so a match higher up wins over a
// deeper folder of the same name. Only Count is guarded: an error from Item or Folders still
// propagates.
FolderPtr SearchByName(const std::shared_ptr<outlook::Folders>& folders, const std::string& name) {
  int count = 0;
  try {
    count = folders->Count();
  } catch (const outlook::Error&) {
    return nullptr;  // a store that cannot be read is passed over
  }
  for (int i = 1; i <= count; ++i) {
    auto folder = folders->Item(i);
    if (folder->Name() == name) return folder;
  }
  for (int i = 1; i <= count; ++i) {
    if (auto found = SearchByName(folders->Item(i)->Folders(), name)) return found;
  }
  return nullptr;
}

// '&' marks an access key and is dropped: "&File" gives "File" and "Save && Close" gives "Save &
// Close". A '&' at the very end is kept.
std::string StripAccelerator(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

std::shared_ptr<office::CommandBarControl> SearchControls(const std::shared_ptr<office::CommandBarControls>& controls,
                                                         const std::string& name, int type) {
  for (const auto& control : *controls) {
    // A control matches by its raw caption, its caption without access keys or its tag, and type 0
    // accepts any type. A popup is tested itself before its own controls are searched.
    bool named = control->Caption() == name || StripAccelerator(control->Caption()) == name || control->Tag() == name;
    if (named && (type == 0 || control->Type() == type)) return control;
    if (auto popup = std::dynamic_pointer_cast<office::CommandBarPopup>(control)) {
      if (auto found = SearchControls(popup->Controls(), name, type)) return found;
    }
  }
  return nullptr;
}

// The captions of every control of `type` (any type for 0) on the bars, in
// the order a search meets them, for a message that names what was there.
void CollectCaptions(const std::shared_ptr<office::CommandBarControls>& controls, int type,
                     std::vector<std::string>& captions) {
  for (const auto& control : *controls) {
    // Raw captions, with any '&' markers, are collected so that the message shows them as they are
    // written.
    if (type == 0 || control->Type() == type) captions.push_back(control->Caption());
    if (auto popup = std::dynamic_pointer_cast<office::CommandBarPopup>(control)) {
      CollectCaptions(popup->Controls(), type, captions);
    }
  }
}

std::string QuotedList(const std::vector<std::string>& texts) {
  std::string list;
  // {"A", "B"} gives "A", "B" with each text quoted, after OneLine has been applied to it.
  for (const auto& text : texts) list += (list.empty() ? "\"" : ", \"") + OneLine(text) + "\"";
  return list;
}

std::shared_ptr<office::CommandBars> BarsOf(const std::shared_ptr<outlook::Explorer>& explorer) {
  auto bars = explorer->CommandBars();
  if (!bars) throw std::invalid_argument("the explorer has no command bars");
  return bars;
}

std::shared_ptr<office::CommandBars> BarsOf(const std::shared_ptr<outlook::Inspector>& inspector) {
  auto bars = inspector->CommandBars();
  if (!bars) throw std::invalid_argument("the item window has no command bars");
  return bars;
}

}  // namespace

FolderPtr FindFolder(HostSession& host, const std::string& name) {
  // The literal is two backslashes. A name starting with them is a full path with those two
  // dropped; any other name holding a backslash is also read as a path. Both walk down from the
  // top-level folders of the namespace, with the first part naming a top-level folder.
  bool full_path = name.starts_with("\\\\");
  if (full_path || name.find('\\') != std::string::npos) {
    std::vector<std::string> parts = SplitPath(full_path ? name.substr(2) : name);
    // A name of only backslashes, such as "\\" or "\\\", leaves no parts.
    if (parts.empty()) throw std::invalid_argument("\"" + name + "\" names no folder");
    FolderPtr folder = host.ns().Folders()->Item(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) folder = folder->Folders()->Item(parts[i]);
    return folder;
  }
  // A plain name, without backslashes, is searched for across every store.
  if (auto found = SearchByName(host.ns().Folders(), name)) return found;
  // A folder an add-in makes is missing above all when no add-in came up:
  // say so, or the message points at the folder instead of the installation.
  std::string why;
  // The extra hint is added only when no add-in ProgId was loaded, and it says whether any
  // registered add-ins were refused.
  if (host.addins().ProgIds().empty()) {
    why = "; no add-in was loaded from the system root " + platform::win::SystemRoot() +
          (host.RefusedAddInCount() > 0 ? " (those registered there were refused, as told at the start)"
                                        : " (none is registered there)");
  }
  throw std::invalid_argument("no folder named \"" + name + "\"" + why);
}

// The order is: the folder= option, then the default folder for a nonzero fallback, then the
// folder the active explorer shows.
FolderPtr CommandFolder(HostSession& host, const ScriptCommand& command, int fallback) {
  if (auto name = command.Option("folder")) return FindFolder(host, *name);
  if (fallback != 0) return host.ns().GetDefaultFolder(fallback);
  auto explorer = host.app().ActiveExplorer();
  if (!explorer || !explorer->CurrentFolder()) {
    throw std::invalid_argument("no explorer shows a folder: name one with folder=");
  }
  return explorer->CurrentFolder();
}

std::shared_ptr<outlook::Item> FindItem(const FolderPtr& folder, const std::string& subject) {
  return folder->Items()->Item(subject);
}

std::shared_ptr<outlook::Explorer> FindExplorer(HostSession& host, const std::string& number) {
  // Empty text means the active explorer; otherwise the text must be a number from 1 to 1000000,
  // used as an index into the explorer collection.
  if (!number.empty()) return host.app().Explorers()->Item(ReadNumber(number, 1, 1000000));
  auto explorer = host.app().ActiveExplorer();
  if (!explorer) throw std::invalid_argument("no explorer is open");
  return explorer;
}

std::shared_ptr<outlook::Inspector> FindInspector(HostSession& host, const std::string& number) {
  if (!number.empty()) return host.app().Inspectors()->Item(ReadNumber(number, 1, 1000000));
  auto inspector = host.app().ActiveInspector();
  if (!inspector) throw std::invalid_argument("no item window is open");
  return inspector;
}

ActiveWindowRef ActiveWindow(HostSession& host) {
  auto explorer = host.app().ActiveExplorer();
  auto inspector = host.app().ActiveInspector();
  // The item window wins when there is no explorer, or when it was activated strictly later; on a
  // tie the explorer is returned.
  if (inspector && (!explorer || inspector->activated() > explorer->activated())) return {nullptr, inspector};
  return {explorer, nullptr};
}

std::shared_ptr<outlook::Explorer> CommandExplorer(HostSession& host, const ScriptCommand& command) {
  auto window = command.Option("window");
  if (!window) return FindExplorer(host, "");
  WindowRef ref = ReadWindowRef(*window);
  // Commands that act on an explorer accept only explorer:<n> in window=; an inspector reference
  // is refused.
  if (ref.kind != WindowKind::kExplorer) throw std::invalid_argument("window= must name an explorer here");
  return host.app().Explorers()->Item(ref.index);
}

std::shared_ptr<office::CommandBars> CommandWindowBars(HostSession& host, const ScriptCommand& command) {
  // window= names the window outright; without it, the most recently activated window is used.
  if (auto window = command.Option("window")) {
    WindowRef ref = ReadWindowRef(*window);
    if (ref.kind == WindowKind::kExplorer) return BarsOf(host.app().Explorers()->Item(ref.index));
    return BarsOf(host.app().Inspectors()->Item(ref.index));
  }
  ActiveWindowRef active = ActiveWindow(host);
  if (active.inspector) return BarsOf(active.inspector);
  if (active.explorer) return BarsOf(active.explorer);
  throw std::invalid_argument("no window is open");
}

std::shared_ptr<office::CommandBarControl> FindControl(HostSession& host, const ScriptCommand& command,
                                                      const std::string& name, int type) {
  auto bars = CommandWindowBars(host, command);
  auto bar_name = command.Option("bar");
  // bar= limits the search to bars with exactly that name, and the first control found, in bar
  // order, is returned.
  for (const auto& bar : *bars) {
    if (bar_name && bar->Name() != *bar_name) continue;
    if (auto found = SearchControls(bar->Controls(), name, type)) return found;
  }
  std::string kind = type == office::kControlButton     ? "button"
                     : type == office::kControlComboBox ? "combo box"
                                                        : "control";
  // Captions are gathered only after a failed search, over the same bars the search used.
  std::vector<std::string> captions;
  for (const auto& bar : *bars) {
    if (!bar_name || bar->Name() == *bar_name) CollectCaptions(bar->Controls(), type, captions);
  }
  // For example: no button with the caption or tag "Send" on the bar "Standard"; offered: "New",
  // "Reply".
  throw std::invalid_argument("no " + kind + " with the caption or tag \"" + name + "\"" +
                              (bar_name ? " on the bar \"" + *bar_name + "\"" : std::string()) +
                              (captions.empty() ? "; the window offers none" : "; offered: " + QuotedList(captions)));
}

}  // namespace platform::host
