// The one place that reads and writes the shared desktop in the system root
// (folder desktop/): the state file, its lock, the recorders' logs, and
// whether the process behind a real window is still alive.
//
// Writers take an exclusive lock on desktop/state.lock, read the newest
// state, change it, write a new file, rename it over desktop/state (so a
// reader never sees half a state) and bump the change counter in
// desktop/generation. Readers parse the state again only when the counter
// moved (see change_counter.h).
// Thread-safe.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/sim/desktop_state.h"

namespace platform::win::sim {

// desktop/<name> under the system root. MakeDesktopFolder creates the
// folder (0700) for writers; false, told once on standard error, when the
// folder is refused (another user's, a link): then nothing of the desktop
// is read or written, and every call below acts as on a desktop it cannot
// reach (an empty one, a write that fails).
std::string DesktopPath(const std::string& name);
bool MakeDesktopFolder();
// True, told once, when the desktop folder is there and refused; looks
// only, making nothing (a missing folder is no refusal).
bool DesktopFolderRefused();
// Makes desktop/<name> (proc/, objects/), after the desktop folder, a folder
// of the user's alone; false when either is refused (another user's, a
// link) or cannot be made, told once with the folder and why: then nothing
// is made or read in it.
bool MakeDesktopSubfolder(const std::string& name);

// The desktop as last written by any process (an empty desktop when none
// was written yet, or when its state file is refused: not a regular file of
// the user's, told once). Windows of ended processes may still be listed; see
// IsLive.
std::shared_ptr<const DesktopState> Snapshot();

// Applies `change` to the newest state under the desktop lock and writes it
// back when `change` returns true; windows, hooks and tray icons of ended
// processes are dropped on the way. Returns what `change` returned, or false
// (with the last error set) when the desktop could not be written or its
// state file is refused.
bool Update(const std::function<bool(DesktopState&)>& change);

// Removes the state and the recorders' logs: an empty desktop.
void ClearDesktop();

// Real windows and hooks belong to a process; they count while that process
// (the same one: pid and start time) is alive. Simulated windows always do.
bool IsProcessAlive(pid_t pid, uint64_t start_time);
bool IsLive(const Window& window);
// The live window `hwnd` in `state`, or nullptr with the last error
// ERROR_INVALID_WINDOW_HANDLE.
const Window* FindLiveWindow(const DesktopState& state, HWND hwnd);
// The kernel's start time of a process (0 when it cannot be read), and this
// process's.
uint64_t ProcessStartTime(pid_t pid);
uint64_t OwnStartTime();

// Opens (creating it 0600 when missing) one of the desktop's own files that
// processes lock or append to, with `flags` (O_RDWR, O_WRONLY | O_APPEND):
// only a regular file of the user's, never through a link and without
// waiting on a FIFO, since whatever else was left at the name while the
// folder was open to others could hold every program of the desktop
// waiting, or take what they write. -1 with errno (EACCES for a refused
// file, a link among them, told once on standard error).
int OpenDesktopFile(const std::string& path, int flags);

// Reads the whole of one of the desktop's files into *text, opened as
// OpenDesktopFile opens (a link, a FIFO or another user's file refused, told
// once) but never created: false when it is missing, refused or unreadable.
bool ReadDesktopFile(const std::string& path, std::string* text);

// Recorders' logs: one line of fields per event, appended atomically. A log
// that is missing or refused as OpenDesktopFile refuses (told once) reads as
// empty.
void AppendLog(const std::string& name, const std::vector<std::string>& fields);
std::vector<std::vector<std::string>> ReadLog(const std::string& name);

}  // namespace platform::win::sim
