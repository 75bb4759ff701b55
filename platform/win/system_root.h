// Where the stand-in keeps its state, and the per-user folders every
// deliverable shares. The one place that decides these paths.
#pragma once

#include <string>

namespace platform::win {

// The system root: $TALLYVANE_SYSROOT if set, else
// $XDG_DATA_HOME/tallyvane-sysroot (default ~/.local/share/tallyvane-sysroot).
// Not created here; SystemRootPath() joins a relative path onto it.
std::string SystemRoot();
std::string SystemRootPath(const std::string& relative);

// The system-programs folder, Windows/System32 in the system root: where
// the system's own programs (the installer service, msiexec) stand, found
// by every program that starts one by its bare name.
std::string SystemProgramsFolder();

// Creates `path` and its parents with the given mode where missing.
// Returns false (and sets the last error) on failure.
bool MakeDirectories(const std::string& path, unsigned mode);

// Makes `folder` (and its missing parents) a folder of the user's alone:
// created 0700 when missing; one of the user's that others may enter is
// made 0700, told once on standard error with `what` ("the registry
// folder"). False, with the reason naming the folder in *why, when it is a
// symbolic link, not a folder, or owned by another user: whoever owns it
// could read or swap what the system keeps there.
bool MakePrivateFolder(const std::string& folder, const std::string& what, std::string* why);
// Makes `folder` (and its missing parents, 0700) a folder that holds
// folders of the user's alone (profiles/): false, with the reason naming it
// in *why, when it is a symbolic link, not a folder, another user's, or one
// others may write, where whoever could would move the user's folders
// aside and put theirs in their place.
bool MakeHoldingFolder(const std::string& folder, std::string* why);
// The same for a folder that must be there already: false with errno ENOENT
// when it is missing, nothing made.
bool UsePrivateFolder(const std::string& folder, const std::string& what, std::string* why);

// The user's temporary folder: $TMP when set, else "tmp" in the system
// root, so that two system roots never share one. This is what Windows' TMP
// gives the product.
std::string UserTempFolder();

// The product's data folder, "Tallyvane" under the user's temporary folder,
// created owner-only (0700) when missing. The system root's "tmp", used
// when TMP is not set, is held to MakePrivateFolder's rule first; a TMP the
// user set is only created where missing. A data folder of the user's that
// others may enter is made owner-only, and that is told on standard error
// once.
// Refused (empty result, last error ERROR_ACCESS_DENIED and a reason in
// *why, also told once on standard error, naming the folder) when it is a
// symbolic link, not a folder, or owned by another user; there is no
// fall-back to another folder.
std::string DataFolder(std::string* why = nullptr);

// Joins path pieces with the platform's separator, where the product would
// have joined them with a backslash.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform::win
