/*
 * Groups the session's saves into one transaction: the constructor opens it, Record writes named
 * values into it, Commit ends it with a commit, and destruction without Commit rolls it back.
 * Commit moves the session out first, so afterwards Record, a second Commit and the destructor all
 * find no session.
 */
#include "platform/outlook/saved_together.h"

#include "platform/outlook/error.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

SavedTogether::SavedTogether(MAPIFolder& folder) : session_(folder.Enter("SaveTogether")) {
  session_->BeginSavingTogether();
}

SavedTogether::~SavedTogether() {
  if (session_ == nullptr) return;
  try {
    session_->EndSavingTogether(false);
  } catch (const Error&) {
    // A rollback that fails leaves nothing to keep: SQLite undoes an
    // unfinished transaction itself.
  }
}

void SavedTogether::Record(const std::string& name, const std::string& value) {
  // Record also refuses once the session's saves together have ended elsewhere, even while this
  // object still holds the session.
  if (session_ == nullptr || !session_->SavingTogether()) Raise("Store", "Record", "the saves are no longer open");
  Statement& s = session_->db().Prepare("INSERT OR REPLACE INTO records(name, value) VALUES (?1, ?2)");
  // INSERT OR REPLACE lets a later Record of the same name overwrite the earlier value.
  s.Bind(1, std::string_view(name)).Bind(2, std::string_view(value)).Run();
}

void SavedTogether::Commit() {
  std::shared_ptr<Session> session = std::move(session_);
  if (session == nullptr) Raise("Store", "Commit", "the saves are no longer open");
  session->EndSavingTogether(true);
}

void SyncCommitted(MAPIFolder& folder) { folder.Enter("SyncCommitted")->db().SyncCommits(); }

std::optional<std::string> ReadRecord(MAPIFolder& folder, const std::string& name) {
  std::shared_ptr<Session> session = folder.Enter("ReadRecord");
  Statement& s = session->db().Prepare("SELECT value FROM records WHERE name = ?1");
  s.Bind(1, std::string_view(name));
  std::optional<std::string> value;
  // Only the first row is read; when there is none the result stays nullopt, and Reset readies the
  // statement for its next use.
  if (s.Step()) value = s.Text(0);
  s.Reset();
  return value;
}

}  // namespace platform::outlook
