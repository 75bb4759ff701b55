// The description the import last wrote into an activity item, kept in a
// property of its own: a "Description" that differs from it was changed by
// the user (in the activity window or the list), and later continuations
// keep the user's text.
#pragma once

#include <optional>
#include <string>

namespace platform::outlook {
class UserProperties;
}

inline constexpr char kImportedDescription[] = "ImportedDescription";

// The user's own description of the item, or none when "Description" is
// what the import last wrote there. Items written before the import kept
// its text have none: their description is the import's.
std::optional<std::string> UserDescription(platform::outlook::UserProperties& properties);

// Records `description` as the one the import wrote, adding the property
// to the item (not to the folder's fields) when it lacks it.
void RecordImportedDescription(platform::outlook::UserProperties& properties, const std::string& description);
