// Saves made together. The items stored while one is open, and the records
// written in it, are kept together by Commit in one transaction of the
// store, or none of them is (dropped uncommitted, or the commit failed):
// each item stored meanwhile is then as the store holds it again, and one
// stored for the first time meanwhile is gone. ItemAdd for the new items
// comes once they are committed. A record is a named text kept in the store
// beside the items, for a program to tell which of its saves are in.
//
// A facility of this stand-in with no counterpart in the mail program's
// model, whose saves are each on their own.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform::outlook {

class MAPIFolder;
class Session;

class SavedTogether {
 public:
  // Saves of the folder's session from now on. Raises when that session
  // already makes saves together, or the store cannot be written.
  explicit SavedTogether(MAPIFolder& folder);
  ~SavedTogether();
  SavedTogether(const SavedTogether&) = delete;
  SavedTogether& operator=(const SavedTogether&) = delete;

  // Writes the record `name` (kept only with the saves, by Commit).
  void Record(const std::string& name, const std::string& value);
  // Keeps the saves and records; raises (having undone them) when the
  // store refuses. Later saves are each on their own again.
  void Commit();

 private:
  std::shared_ptr<Session> session_;
};

// Makes every save and record committed to the folder's store so far
// survive a power loss, which each commit alone does not; raises when it
// cannot. For a file the program writes beside the store that must never
// get ahead of it.
void SyncCommitted(MAPIFolder& folder);

// The record `name` as committed in the folder's store; null when none.
std::optional<std::string> ReadRecord(MAPIFolder& folder, const std::string& name);

}  // namespace platform::outlook
