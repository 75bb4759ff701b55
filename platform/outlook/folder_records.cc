#include "platform/outlook/folder_records.h"

namespace platform::outlook {

std::optional<FolderRecord> FolderRecords::Load(Database& db, int64_t id) {
  // A read transaction may see an older state than the latest commit,
  // which the kept records were checked against.
  if (db.InTransaction() && !db.InWriteTransaction()) return LoadFolder(db, id);
  std::optional<CommitMark> mark = db.LatestCommit();
  if (!mark) {
    records_.clear();
    return LoadFolder(db, id);
  }
  if (mark != checked_at_) {
    // Something was committed since. This session's latest commit, when it
    // is all, leaves other connections' writes as they were checked; else
    // one read of the store's version tells another connection's commit
    // from this session's own. Taken after the mark, so that a commit made
    // in between moves the version.
    if (!checked_at_ || !db.OwnCommitLeadsFrom(*checked_at_, *mark)) {
      int64_t version = db.OthersVersion();
      if (version != version_) records_.clear();
      version_ = version;
    }
    checked_at_ = mark;
  }
  if (auto kept = records_.find(id); kept != records_.end()) return kept->second;
  std::optional<FolderRecord> record = LoadFolder(db, id);
  // What a write transaction reads may be undone with it: kept only once
  // committed.
  if (record && !db.InTransaction()) records_.emplace(id, *record);
  return record;
}

}  // namespace platform::outlook
