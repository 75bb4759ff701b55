// The session's records of its folders, kept in memory while nothing else
// changes them. A folder is read by nearly every call on it or on its
// items, and each read of the store takes its locks. A commit of another
// connection or process drops them all; one of this session drops them
// when it wrote a folder's record (Forget).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/outlook/folder_store.h"
#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

class FolderRecords {
 public:
  // The folder's record as the store holds it, or none for a folder that
  // no longer exists. A write transaction stands on the latest commit and
  // nothing else commits until it ends, so the kept records hold inside it
  // until it writes a folder (Forget); what it reads from the store is not
  // kept, since it may be undone. Inside a read transaction the store is
  // read: it may stand on an older commit.
  std::optional<FolderRecord> Load(Database& db, int64_t id);
  // REQUIRES: called by whatever changes a stored folder's record.
  void Forget() { records_.clear(); }

 private:
  // The latest commit the records were checked against, and the store's
  // version then, which only another connection's commit moves.
  std::optional<CommitMark> checked_at_;
  int64_t version_ = 0;
  std::unordered_map<int64_t, FolderRecord> records_;
};

}  // namespace platform::outlook
