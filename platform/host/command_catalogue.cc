/*
 * Lists every script command once, with its id, its name, its argument counts, the options it
 * accepts, a usage line and a description. FindCommand looks an entry up by the typed name,
 * CommandFor by its id, and AcceptsOption checks an option name against an entry. All three search
 * the same static table linearly, and the entries returned stay valid for the life of the program.
 * Names and ids each appear once, so the first match found is the only one.
 */
#include "platform/host/command_catalogue.h"

#include <algorithm>

namespace platform::host {

// The table is built on the first call and then reused. Each later call returns the same vector,
// and callers keep pointers into it.
const std::vector<CommandSpec>& Commands() {
  using enum CommandId;
  // Each entry reads id, name, least and most positional arguments, space-separated option names,
  // usage and description. For example, "dialog tick" takes 1 or 2 arguments and accepts form=.
  // kAnyNumber leaves the count open, as for "explorer select". The two entries that end in true,
  // later and at, are the ones whose usage ends in another command. A multi-word name such as
  // "explorer open" is a single string.
  static const std::vector<CommandSpec> table = {
      // The session.
      {kStart, "start", 0, 0, "", "start",
       "load the add-ins, connect them and log on (lines before it prepare the store)"},
      {kQuit, "quit", 0, 0, "", "quit", "shut down: OnBeginShutdown, windows close, OnDisconnection"},
      {kHelp, "help", 0, 2, "", "help [<command>]", "list the commands, or show one or a group"},
      {kPump, "pump", 0, 0, "", "pump", "deliver every queued event"},
      {kLater, "later", 0, 0, "", "later <command ...>",
       "queue a command as an event when the next line starts: it runs at that line's first pump", true},
      {kAddinConnect, "addin connect", 1, 1, "", "addin connect <ProgID>",
       "the user switches a registered add-in on during the session (it gets no logon)"},
      {kAddinDisconnect, "addin disconnect", 1, 1, "", "addin disconnect <ProgID>",
       "the user switches an add-in off while windows are open"},
      // Windows.
      {kExplorerOpen, "explorer open", 0, 1, "", "explorer open [<folder>]", "open an explorer (default Inbox)"},
      {kExplorerClose, "explorer close", 0, 1, "", "explorer close [<n>]", "close explorer n (default the active one)"},
      {kExplorerActivate, "explorer activate", 1, 1, "", "explorer activate <n>", "bring explorer n to the front"},
      {kExplorerEvent, "explorer event", 1, 1, "window", "explorer event Activate|BeforeMaximize|BeforeMinimize",
       "fire one of the explorer's window events"},
      {kExplorerFolder, "explorer folder", 1, 1, "window", "explorer folder <folder>",
       "switch the explorer's folder (FolderSwitch is queued)"},
      {kExplorerView, "explorer view", 1, 1, "window", "explorer view <view>", "switch the explorer's view"},
      {kExplorerSelect, "explorer select", 0, kAnyNumber, "window", "explorer select [<subject> ...]",
       "select items of the current folder by subject (SelectionChange is queued)"},
      {kExplorerPane, "explorer pane", 1, 1, "window", "explorer pane on|off", "show or hide the reading pane"},
      {kExplorerBeside, "explorer beside", 0, kAnyNumber, "window", "explorer beside [<folder> ...]",
       "show these folders beside the current one (side by side)"},
      {kInspectorOpen, "inspector open", 1, 1, "folder", "inspector open <subject> [folder=<folder>]",
       "open an item's window"},
      {kInspectorClose, "inspector close", 0, 2, "", "inspector close [<n>] [save]",
       "close item window n as the user does, dropping unsaved changes unless save (default the active one)"},
      {kInspectorActivate, "inspector activate", 1, 1, "", "inspector activate <n>", "bring item window n to the front"},
      {kInspectorSave, "inspector save", 0, 1, "", "inspector save [<n>]", "save the item of window n as the user does"},
      {kInspectorEdit, "inspector edit", 2, 2, "page window", "inspector edit <control> <value> [page=Activity]",
       "type into a mail window's Subject, To, Cc or Body, or edit a control of the item window's form page, "
       "as the user does"},
      {kInspectorShow, "inspector show", 1, 1, "page window", "inspector show <control> [page=Activity]",
       "print a control of the item window's form page: its text and, for a combo box, its list"},
      {kInspectorSend, "inspector send", 0, 1, "", "inspector send [<n>]",
       "send the mail of item window n as the user does (the guard does not refuse it); the window closes"},
      {kWindows, "windows", 0, 0, "", "windows", "list the open windows with their folder and view"},
      // Command bars.
      {kClick, "click", 1, 1, "window bar", "click <caption or tag> [window=explorer:<n>|inspector:<n>] [bar=<name>]",
       "press a command-bar button"},
      {kPick, "pick", 2, 2, "window bar", "pick <caption or tag> <entry> [window=...] [bar=<name>]",
       "pick an entry of a command-bar combo box"},
      {kBars, "bars", 0, 0, "window", "bars [window=...]", "show the window's command bars as a tree"},
      {kControlRemove, "control remove", 1, 1, "window bar", "control remove <caption, tag or id> [window=] [bar=]",
       "take a control off the window's bars (a fixture without it)"},
      {kControlPlant, "control plant", 0, 1, "window bar tag before id",
       "control plant [<caption>] [id=<built-in id>] [tag=] [bar=Standard] [before=<n>] [window=]",
       "put a control on the window's bars: a built-in one, or a button left over from an earlier session"},
      // Dialogs and message boxes.
      {kDialogShow, "dialog show", 0, 0, "form", "dialog show [form=<caption>]", "print the front dialog"},
      {kDialogSet, "dialog set", 2, 2, "form", "dialog set <control> <value>", "set a control's value"},
      {kDialogPick, "dialog pick", 2, 2, "form", "dialog pick <control> <entry>", "pick a combo box entry"},
      {kDialogType, "dialog type", 2, 2, "form", "dialog type <control> <text>", "type into a text or combo box"},
      {kDialogTick, "dialog tick", 1, 2, "form", "dialog tick <control> [on|off]", "tick (or untick) a check box"},
      {kDialogClick, "dialog click", 1, 1, "form", "dialog click <button>", "click a button"},
      {kDialogEnter, "dialog enter", 0, 0, "form", "dialog enter", "press Enter (the default button)"},
      {kDialogEscape, "dialog escape", 0, 0, "form", "dialog escape", "press Esc (the cancel button)"},
      {kDialogClose, "dialog close", 0, 0, "form", "dialog close", "click the close box"},
      {kDialogLog, "dialog log", 0, 0, "", "dialog log",
       "print what happened in dialogs so far: shown, hidden, clicks, typing, progress values"},
      {kAnswer, "answer", 1, kAnyNumber, "prompt", "answer ok|yes|no|cancel ... [prompt=<text>]",
       "queue answers for the next message boxes (with prompt=, only for boxes whose prompt holds it)"},
      {kAt, "at", 2, 2, "", "at <form> <k> <command ...>",
       "run a command at the k-th pump (Update) of the dialog named <form>: at ProgressBarForm 3 dialog escape",
       true},
      // The store.
      {kMailDeliver, "mail deliver", 0, 0, "subject body html from from-name to cc bcc folder sent",
       "mail deliver subject=<text> [from=<address>] [to=<a;b>] [sent=<date>|never] ...",
       "place a mail in the Inbox (or folder=)"},
      {kMailNew, "mail new", 0, 0, "subject to cc", "mail new [subject=<text>] [to=<a;b>] [cc=<a;b>]",
       "the user starts a new mail: its window opens (NewInspector, Open, Activate)"},
      {kMailReply, "mail reply", 1, 2, "folder", "mail reply <subject> [all] [folder=<folder>]",
       "the user replies (to all) to a mail of the Inbox (or folder=): the reply's window opens"},
      {kAppointmentAdd, "appointment add", 0, 0,
       "subject start end duration allday class folder body categories sound recurs interval days dayofmonth "
       "month instance from until",
       "appointment add subject=<text> start=<time> end=<time> ...", "store an appointment (default Calendar)"},
      {kItemSet, "item set", 3, 3, "folder type", "item set <subject> <property> <value> [folder=] [type=]",
       "set an item's property or user property (with type=, always a user property) and save it"},
      {kItemDelete, "item delete", 1, 1, "folder", "item delete <subject> [folder=<folder>]", "delete an item"},
      {kFolderAdd, "folder add", 1, 2, "", "folder add <path> [mail|calendar|journal]", "create a folder"},
      {kFolderRename, "folder rename", 2, 2, "", "folder rename <path> <new name>", "rename a folder"},
      {kFolderMove, "folder move", 2, 2, "", "folder move <path> <new parent>", "move a folder"},
      {kStoreAdd, "store add", 1, 1, "", "store add <name>", "add a store (its top folder has the name)"},
      {kStoreReadable, "store readable", 2, 2, "", "store readable <name> on|off", "make a store unreadable or readable"},
      // Recorders.
      {kDump, "dump", 1, 1, "", "dump <folder>",
       "print a folder as a table: subject, start, end, duration, user properties, and the tick when any is set"},
      {kOutbox, "outbox", 0, 0, "", "outbox", "print the mails displayed and sent"},
      {kOutboxSave, "outbox save", 1, 2, "", "outbox save [<k>] <folder>",
       "write mail k (default the last) into the folder: its HTML (else plain) body and each attachment"},
      {kCalls, "calls", 0, 0, "", "calls",
       "print \"call <kind> <member> <n>\" for every member called so far, counted as fail counts them"},
      // The environment.
      {kClockAdvance, "clock advance", 1, 1, "", "clock advance <n>s|m|h|d", "move the clock forward"},
      {kClockSet, "clock set", 1, 1, "", "clock set <yyyy-mm-dd hh:mm[:ss]>", "set the clock"},
      {kGuard, "guard", 1, 1, "", "guard off|refuse[:<k>]", "set the e-mail security guard"},
      {kFail, "fail", 2, 3, "number description from times at for", "fail <kind> <member> [exit] [number=] "
       "[description=] [from=<k>] [times=<n>] [at=<date> for=<span>]", "make a member raise an error (with at= "
       "and for=, only in that span of clock time); with exit, end the process (no shutdown) right after the k-th "
       "call has returned"},
      {kFailClear, "fail clear", 0, 0, "", "fail clear", "remove every injected failure"},
      {kDataRemove, "data remove", 0, 0, "", "data remove",
       "remove the product's data folder and all it holds, as a user clearing the temporary folder would"},
  };
  // The reference stays valid, because the table is a function-local static that is never rebuilt.
  return table;
}

// Matches the whole name exactly, so "outbox save" and "outbox" are separate entries, and
// "explorer" alone finds nothing. Returns null for an unknown name.
const CommandSpec* FindCommand(std::string_view name) {
  const auto& table = Commands();
  auto it = std::find_if(table.begin(), table.end(), [&](const CommandSpec& s) { return s.name == name; });
  // The pointer refers into the static table and needs no freeing.
  return it == table.end() ? nullptr : &*it;
}

// The result of the search is dereferenced directly, so the id passed must be one the table holds.
const CommandSpec& CommandFor(CommandId id) {
  const auto& table = Commands();
  return *std::find_if(table.begin(), table.end(), [&](const CommandSpec& s) { return s.id == id; });
}

// Splits options at single spaces and compares whole words. Example: for "window bar" and "bar",
// "window" is checked first, then the rest "bar" matches, giving true.
bool AcceptsOption(const CommandSpec& spec, std::string_view option) {
  std::string_view rest = spec.options;
  // An entry with empty options never enters the loop and accepts nothing.
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    // With no blank left, substr takes the whole remaining word. A prefix such as "win" never
    // equals "window".
    if (rest.substr(0, blank) == option) return true;
    // Ends after the last word has been checked.
    if (blank == std::string_view::npos) break;
    // Skips the word and its blank, which leaves the next word at the front.
    rest.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace platform::host
