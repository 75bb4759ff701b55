// Where the processes of a desktop keep their message sockets. A socket's
// path may hold at most 107 bytes, and a system root can be deeper than
// that, so the sockets are not kept in the root but in a short folder named
// from a hash of the root's real path:
//   $XDG_RUNTIME_DIR/tallyvane-<hash>      when that folder exists,
//   /tmp/tallyvane-<uid>-<hash>            else.
// The folder is the user's own (0700): no other user can reach a socket in
// it, and a folder of that name that someone else made first is refused,
// never used.
#pragma once

#include <string>

namespace platform::win {

// The socket folder of the current system root, created when `create` and
// missing. Empty, with the reason (naming the path) in *why, when it cannot
// be made or is not safely this user's own.
std::string ChannelFolder(bool create, std::string* why);

// Removes the socket folder of the current system root when it is empty.
void RemoveChannelFolder();

}  // namespace platform::win
