// Every command of the session script: its name (one or two words), how many
// plain arguments it takes, which name=value options it accepts, and the one
// line of help that `help` prints. The parser checks lines against this
// table; the interpreter binds one handler to each entry.
#pragma once

#include <string_view>
#include <vector>

namespace platform::host {

enum class CommandId {
  kStart,
  kQuit,
  kHelp,
  kPump,
  kLater,
  kAddinConnect,
  kAddinDisconnect,
  kExplorerOpen,
  kExplorerClose,
  kExplorerActivate,
  kExplorerEvent,
  kExplorerFolder,
  kExplorerView,
  kExplorerSelect,
  kExplorerPane,
  kExplorerBeside,
  kInspectorOpen,
  kInspectorClose,
  kInspectorActivate,
  kInspectorSave,
  kInspectorEdit,
  kInspectorShow,
  kInspectorSend,
  kWindows,
  kClick,
  kPick,
  kBars,
  kControlRemove,
  kControlPlant,
  kDialogShow,
  kDialogSet,
  kDialogPick,
  kDialogType,
  kDialogTick,
  kDialogClick,
  kDialogEnter,
  kDialogEscape,
  kDialogClose,
  kDialogLog,
  kAnswer,
  kAt,
  kMailDeliver,
  kMailNew,
  kMailReply,
  kAppointmentAdd,
  kItemSet,
  kItemDelete,
  kFolderAdd,
  kFolderRename,
  kFolderMove,
  kStoreAdd,
  kStoreReadable,
  kDump,
  kOutbox,
  kOutboxSave,
  kCalls,
  kClockAdvance,
  kClockSet,
  kGuard,
  kFail,
  kFailClear,
  kDataRemove,
  kCount,  // not a command: the number of ids
};

inline constexpr int kAnyNumber = -1;

struct CommandSpec {
  CommandId id;
  std::string_view name;      // "explorer open"
  int min_args;               // with `nests`: the arguments before the command
  int max_args;               // kAnyNumber: no upper bound
  std::string_view options;   // accepted option names, blank-separated
  std::string_view usage;     // "explorer open [<folder>]"
  std::string_view summary;   // one line for `help`
  bool nests = false;         // the rest of the line is a command it holds
};

const std::vector<CommandSpec>& Commands();

// The entry named `name`, or null.
const CommandSpec* FindCommand(std::string_view name);
// The entry of `id` (every id but kCount has one).
const CommandSpec& CommandFor(CommandId id);

// Whether `option` is one of the spec's option names.
bool AcceptsOption(const CommandSpec& spec, std::string_view option);

}  // namespace platform::host
