// Where the two hives live and how several processes share them.
//
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are the files registry/HKCU.reg
// and registry/HKLM.reg in the system root. Every change is made under an
// exclusive flock on a lock file beside the hive (HKCU.reg.lock): the hive is
// read again under the lock, changed, written whole to a new file that is
// synced and renamed over the old one. So a reader always sees one whole
// version, and a writer never loses a value another process has just written.
//
// Reads are cached per hive and checked against the file's identity (inode,
// size, modification time) on every read, so another process's write is seen
// at once. A hive file that does not parse is reported once (to the
// diagnostic sink) and gives ERROR_BADDB to readers and writers alike: it is
// never written over, so nothing it held is lost. What is not the user's own
// regular file (a link, a FIFO, a device, a folder, another user's file) is
// refused the same way, with ERROR_ACCESS_DENIED, and never blocks a reader.
// The registry folder and the lock files are the user's alone.
//
// Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/registry_hive.h"
#include "platform/win/win32_types.h"

namespace platform::win::registry {

enum class Root { kCurrentUser, kLocalMachine };

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char* RootName(Root root);

// The hive file of a root under the current system root.
std::string HivePath(Root root);

// The current contents of a hive, or null with *status = ERROR_BADDB when the
// file is damaged (or another error when it cannot be read). A missing file
// is an empty hive.
std::shared_ptr<const Hive> ReadHive(Root root, DWORD* status);

// Applies `change` to the newest hive under the hive's lock. `change` returns
// ERROR_SUCCESS and sets *changed when there is something to store; any
// other result leaves the file as it is and is returned. Storing failures give
// ERROR_CANTWRITE (with a line to the diagnostic sink), ERROR_BADDB when the
// file on disk is damaged.
using HiveChange = std::function<DWORD(Hive& hive, bool* changed)>;
DWORD UpdateHive(Root root, const HiveChange& change);

// Where the store's complaints go (a damaged hive, a failed write). By
// default they are written to stderr, one line each; the trace facility can
// take them over. An empty function restores the default.
using DiagnosticSink = std::function<void(const std::string& line)>;
void SetDiagnosticSink(DiagnosticSink sink);

}  // namespace platform::win::registry
