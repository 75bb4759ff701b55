// A profile name the user mistyped would otherwise start an empty store
// without a word: the host says when it makes a profile beside others.
#pragma once

#include <optional>
#include <string>

namespace platform::host {

// What to tell the user before `profile` is opened: nothing when its store
// exists already or no other profile has one (the first session of a
// root); else that a new profile is made, naming the ones there are.
std::optional<std::string> NewProfileNotice(const std::string& profile);

}  // namespace platform::host
