// Whether what a path leads to can be changed by nobody but the user and the
// system's administrator (root): the one test before the product runs code
// from a file (an add-in library it loads, a program it starts) or installs
// into a folder.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform::win {

// True when the file or folder at the absolute `path` and every folder on
// the way to it from "/" belong to the user or to root, and none of them can
// be written by other users. A folder others may write is passed only when
// it is sticky (as /tmp is): there nobody but its owner and root can move
// or replace what the user put in it, and what is in it is checked in turn.
// A symbolic link on the way is followed, the link itself checked as a file
// and where it leads as a path of its own. False, with the reason naming
// the file or folder in *why, otherwise, and when any of it cannot be
// examined.
bool IsTrustedPath(const std::string& path, std::string* why);

// Whether users other than the owner may write the file or folder at `path`
// that `st` describes: anyone; or its group, unless that group is the
// user's own (the user's private group: no other user has it as primary
// group or is listed in it); or a user or group that an entry of its
// access-control list lets write (root and the user aside). A list that
// cannot be read counts as letting others write.
bool OthersMayWrite(const std::string& path, const struct stat& st);

}  // namespace platform::win
