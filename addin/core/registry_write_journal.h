// What a dialog's saves wrote to the registry, so that a save the user was
// told failed can be undone whole: each value written or deleted, with the
// value as it was before the save first wrote it and as the last save left
// it (its type and bytes, or that there was none).
//
// TallyvaneUtils notes into a journal the writes made while it is recorded
// (RegistryWritesRecorded); PutBack rewrites each value to its earlier type
// and bytes, or deletes it where there was none. A value that another
// writer has changed since the save (a scheduled report recording the day
// it was sent) is that writer's record and stays. Outlook's thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "addin-shared/tallyvane_win32_api_calls.h"

class RegistryWriteJournal {
 public:
  // Called around each write or delete of `name` under `key` of `area`
  // while the journal is recorded.
  void NoteBefore(HKEY area, const std::string& key, const std::string& name);
  void NoteAfter(HKEY area, const std::string& key, const std::string& name);

  // Puts back the values noted, the last written first, so that a value a
  // save wrote only once another was stored (a schedule's address after
  // its last-sent day) goes before that one. Stops at the first value that
  // cannot be put back, raising with its name: those before it in the
  // save stay noted, and nothing is left that the save itself could not
  // have left. Each value put back, or kept as another writer left it, is
  // forgotten.
  void PutBack();

  bool Empty() const { return entries_.empty(); }
  // Forgets every value noted: what the saves wrote stays.
  void Forget() { entries_.clear(); }

 private:
  struct Entry {
    HKEY area;
    std::string key;
    std::string name;
    // Empty where the value could not be read.
    std::optional<RegistryRawValue> before;
    std::optional<RegistryRawValue> written;
  };
  Entry* Find(HKEY area, const std::string& key, const std::string& name);

  // In the order of their first write.
  std::vector<Entry> entries_;
};

class TallyvaneUtils;

// Notes into `journal` every registry write and delete that `utils` makes
// while this lives.
class RegistryWritesRecorded {
 public:
  RegistryWritesRecorded(TallyvaneUtils& utils, RegistryWriteJournal& journal);
  ~RegistryWritesRecorded();
  RegistryWritesRecorded(const RegistryWritesRecorded&) = delete;
  RegistryWritesRecorded& operator=(const RegistryWritesRecorded&) = delete;

 private:
  TallyvaneUtils& utils_;
  RegistryWriteJournal* previous_;
};
