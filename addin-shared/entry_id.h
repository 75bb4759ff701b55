// Entry identifiers name items and folders of the store. An unsaved item, or
// a folder that is not there, has the empty identifier, and two such things
// are not the same thing: the empty identifier never matches.
#pragma once

#include <string>

inline bool SameEntryID(const std::string& a, const std::string& b) { return !a.empty() && a == b; }
