// One registry hive in memory: its keys, each with typed values. This is what
// a hive file (registry_file.h) holds and what the registry API reads and
// changes under the hive's lock (registry_store.h).
//
// Key paths are relative to the hive's root ("Software\hollowMeridian"), use
// backslashes and compare without regard to ASCII case, as on Windows; each
// key keeps the spelling it was created with. The root itself is the path "".
// Value names compare the same way; "" is the key's default value.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win32_types.h"

namespace platform::win::registry {

// ASCII lower case of a key path or value name: the form names compare in.
std::string FoldCase(std::string_view name);

struct Value {
  std::string name;  // "" for the default value
  DWORD type = 0;    // REG_SZ, REG_DWORD, ...
  std::string data;  // the value's bytes as stored (REG_SZ with its terminator)

  bool operator==(const Value&) const = default;
};

struct Key {
  std::string path;           // full path below the root, as first spelled
  std::vector<Value> values;  // in the order they were first set

  const Value* FindValue(std::string_view name) const;
  // Sets or replaces a value; an existing value keeps its spelling and place.
  void SetValue(std::string_view name, DWORD type, std::string data);
  // Returns false when there was no such value.
  bool RemoveValue(std::string_view name);

  bool operator==(const Key&) const = default;
};

// What Windows allows a key: a name of at most 255 characters, at most 512
// levels below the root.
inline constexpr size_t kLongestKeyName = 255;
inline constexpr size_t kDeepestKey = 512;

// Splits a relative key path into its names. Returns false, with the reason
// in *why when given, for an empty name (a leading, trailing or doubled
// backslash), a name holding a control character, which a hive file could
// not hold, or a path beyond the limits above. "" gives no names.
bool SplitKeyPath(std::string_view path, std::vector<std::string>* names, std::string* why = nullptr);

class Hive {
 public:
  Hive();

  // The key at `path` (any spelling), or null.
  const Key* Find(std::string_view path) const;
  Key* Find(std::string_view path);

  // The key at `path`, created with any missing parents when absent.
  // REQUIRES: SplitKeyPath(path) succeeds. *created tells whether the key
  // itself was new.
  Key& Create(std::string_view path, bool* created = nullptr);

  // Removes the key and everything below it; the root cannot be removed.
  // Returns false when there was no such key.
  bool RemoveTree(std::string_view path);

  // The keys directly below `path`, in case-insensitive order of their names.
  std::vector<const Key*> Children(std::string_view path) const;

  // Every key, parents before their children (the root first).
  std::vector<const Key*> AllKeys() const;

  bool operator==(const Hive&) const = default;

 private:
  std::map<std::string, Key> keys_;  // by folded path
};

// The last name of a key path ("Tallyvane" for "Software\...\Tallyvane").
std::string_view LastName(std::string_view path);

}  // namespace platform::win::registry
