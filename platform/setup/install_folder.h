// The folders the installer makes or puts files into: the installation
// folder, the folders of the system root on the way to it, and the
// system-programs folder. Whoever could change one of them could change
// what the installing user (an administrator) later runs from it.
#pragma once

#include <functional>
#include <string>

namespace platform::setup {

// Makes the folder `folder` (absolute) and its missing parents, handing
// each one it made to `made` (outermost first; false from it stops). A
// folder it makes or uses must be a folder of its own, not a symbolic
// link, that nobody but the user or root can change, in such folders
// (platform/win/trusted_path.h); the same holds for every folder between
// the system root and `folder` when it lies in the root. Folders above
// that, the root and those of a folder given outside it, are taken as the
// user named them, links and all, and only checked. False, with the reason
// naming the folder in *why, otherwise.
bool MakeInstallFolder(const std::string& folder, const std::function<bool(const std::string&)>& made,
                       std::string* why);

}  // namespace platform::setup
