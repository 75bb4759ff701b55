// Finding what a script line names: folders by name or path, items by
// subject, windows by number or the `window=` option, command-bar controls
// by caption or tag. Each throws std::invalid_argument (or the object
// model's error) naming what was not found.
#pragma once

#include <memory>
#include <string>

#include "platform/host/script_command.h"

namespace platform::office {
class CommandBarControl;
class CommandBars;
}
namespace platform::outlook {
class Explorer;
class Inspector;
class Item;
class MAPIFolder;
}

namespace platform::host {

class HostSession;

// "\\Personal Folders\Calendar" (a full folder path), "Personal
// Folders\Calendar" (from the top folders), or a plain name, found
// anywhere, the first store and the first match first.
std::shared_ptr<platform::outlook::MAPIFolder> FindFolder(HostSession& host, const std::string& name);

// The folder of the command's folder= option, else `fallback` (a default
// folder number), else the active explorer's folder.
std::shared_ptr<platform::outlook::MAPIFolder> CommandFolder(HostSession& host, const ScriptCommand& command,
                                                             int fallback = 0);

// The first item of `folder` whose subject is `subject`.
std::shared_ptr<platform::outlook::Item> FindItem(const std::shared_ptr<platform::outlook::MAPIFolder>& folder,
                                                  const std::string& subject);

// Explorer / item window n (from 1), or the active one when `number` is "".
std::shared_ptr<platform::outlook::Explorer> FindExplorer(HostSession& host, const std::string& number);
std::shared_ptr<platform::outlook::Inspector> FindInspector(HostSession& host, const std::string& number);

// The window in front: the explorer or item window activated last (one of
// the two is set, or neither when no window is open).
struct ActiveWindowRef {
  std::shared_ptr<platform::outlook::Explorer> explorer;
  std::shared_ptr<platform::outlook::Inspector> inspector;
};
ActiveWindowRef ActiveWindow(HostSession& host);

// The explorer of the command's window= option, else the active one.
std::shared_ptr<platform::outlook::Explorer> CommandExplorer(HostSession& host, const ScriptCommand& command);

// The command bars of the window= option's window, else of the active one.
std::shared_ptr<platform::office::CommandBars> CommandWindowBars(HostSession& host, const ScriptCommand& command);

// The first control of `type` (0: any), bar by bar and into pop-ups, whose
// caption (also with its & accelerator left out) or tag is `name`; only on
// the bar= option's bar when given.
std::shared_ptr<platform::office::CommandBarControl> FindControl(HostSession& host, const ScriptCommand& command,
                                                                 const std::string& name, int type = 0);

}  // namespace platform::host
