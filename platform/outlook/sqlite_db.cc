#include "platform/outlook/sqlite_db.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>

#include "platform/outlook/error.h"

namespace platform::outlook {
namespace {

// How long a statement waits for another program's lock before it fails.
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  Raise("Store", what, db ? sqlite3_errmsg(db) : "out of memory");
}

void Check(sqlite3* db, int rc, std::string_view what) {
  if (rc != SQLITE_OK) Fail(db, what);
}

// Made before SQLite's first use in the process (later, SQLite refuses it
// and keeps its default). Each page cache would start with a bulk
// allocation of 20 pages, about 86 KB. A property rewrite gathers the
// item's old rows into a temporary table, whose cache is made and freed
// within the statement: at every save, the heap grew by that block and
// was trimmed back. Pages are taken one at a time instead, from memory
// the heap keeps reusing.
void NoBulkPageCacheOnce() {
  [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
}

}  // namespace

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, int64_t value) {
  Check(db_, sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  Check(db_, sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  Check(db_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<uint8_t>& bytes) {
  // An empty blob is still a blob, not NULL.
  static const uint8_t kNothing = 0;
  const void* data = bytes.empty() ? &kNothing : bytes.data();
  Check(db_, sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(db_, sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  Raise("Store", "step", message);
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), n) : std::string();
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const uint8_t* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return data ? std::vector<uint8_t>(data, data + n) : std::vector<uint8_t>();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(const std::string& path) {
  // One thread at a time uses a connection (the session's), so SQLite need
  // not lock it at every call: a row of many columns is many calls.
  NoBulkPageCacheOnce();
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  std::string message;
  if (rc != SQLITE_OK) {
    message = db_ ? sqlite3_errmsg(db_) : "out of memory";
  } else if (sqlite3_db_readonly(db_, "main") == 1) {
    // SQLite opens a file it may not write for reading alone, without a
    // word: the session would fail at its first save, and the WAL index
    // made beside the file, as unwritable as the file, would keep failing
    // it once the file is writable again. Refused before anything is made.
    message = "the file cannot be written";
  }
  if (!message.empty()) {
    sqlite3_close(db_);
    db_ = nullptr;
    Raise("Store", "open", path + ": " + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The WAL hook is where SQLite checkpoints after a commit: this one
  // takes its place, checkpointing as it would, and also tells which
  // commits wrote.
  Statement& autocheckpoint = Prepare("PRAGMA wal_autocheckpoint");
  checkpoint_frames_ = autocheckpoint.Step() ? static_cast<int>(autocheckpoint.Int(0)) : 0;
  autocheckpoint.Reset();
  sqlite3_wal_hook(db_, &Database::Committed, this);
}

int Database::Committed(void* self, sqlite3* db, const char* name, int frames) {
  Database& database = *static_cast<Database*>(self);
  database.committed_frames_ = frames;
  if (database.checkpoint_frames_ > 0 && frames >= database.checkpoint_frames_) sqlite3_wal_checkpoint(db, name);
  return SQLITE_OK;
}

Database::~Database() {
  statements_.clear();
  sqlite3_close(db_);
}

void Database::SyncCommits() {
  sqlite3_file* log = nullptr;
  Check(db_, sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log), "sync the log");
  // No log open: the store's file holds every commit, synced as it was written.
  if (log == nullptr || log->pMethods == nullptr) return;
  const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
  if (rc != SQLITE_OK) Raise("Store", "sync the log", sqlite3_errstr(rc));
}

void Database::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    Raise("Store", "exec", text);
  }
}

void Database::UseWriteAheadLog() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) Fail(db_, "exec");
    sqlite3_sleep(1);
  }
}

Statement& Database::Prepare(const char* sql) {
  const std::string_view text(sql);
  auto found = statements_.find(text);
  if (found != statements_.end()) {
    found->second->Reset();
    return *found->second;
  }
  sqlite3_stmt* stmt = nullptr;
  Check(db_, sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), "prepare");
  return *statements_.emplace(text, std::make_unique<Statement>(db_, stmt)).first->second;
}

bool Database::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Database::InWriteTransaction() const { return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE; }

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int64_t Database::OwnChanges() const { return sqlite3_total_changes64(db_); }

int64_t Database::ReadVersion() const {
  unsigned version = 0;
  Check(db_, sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version), "data version");
  return version;
}

int64_t Database::CurrentVersion() {
  // The cheapest statement that reads the header: a commit found there
  // moves the version.
  OthersVersion();
  return ReadVersion();
}

int64_t Database::OthersVersion() {
  Statement& s = Prepare("PRAGMA data_version");
  if (!s.Step()) Raise("Store", "data_version", "no version read");
  int64_t version = s.Int(0);
  // Not left open: a statement stepped but not reset keeps reading.
  s.Reset();
  return version;
}

std::optional<CommitMark> Database::LatestCommit() const {
  // The WAL index's first page starts with its header, 48 bytes that a
  // writer rewrites at each commit (a change counter, the last frame, the
  // salts and checksums), then a copy of them; the layout is shared by
  // every SQLite that opens the file. The index is not asked to grow: a
  // page not there yet gives no mark.
  constexpr int kIndexPageSize = 32768;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
      file->pMethods == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr) {
    return std::nullopt;
  }
  void volatile* page = nullptr;
  if (file->pMethods->xShmMap(file, 0, kIndexPageSize, 0, &page) != SQLITE_OK || page == nullptr) {
    return std::nullopt;
  }
  // A writer writes the copy first, then the header; read in the other
  // order, a commit under way shows as two that differ, and gives no mark.
  const volatile uint32_t* header = static_cast<const volatile uint32_t*>(page);
  CommitMark mark, copy;
  std::atomic_thread_fence(std::memory_order_acquire);
  for (size_t i = 0; i < mark.words.size(); ++i) mark.words[i] = header[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  for (size_t i = 0; i < copy.words.size(); ++i) copy.words[i] = header[copy.words.size() + i];
  if (mark != copy) return std::nullopt;
  return mark;
}

bool Database::OwnCommitLeadsFrom(const CommitMark& from, const CommitMark& to) const {
  return own_commit_ && own_commit_->before == from && own_commit_->after == to;
}

void Database::Commit() {
  // The header's third word counts commits, one more at each commit that
  // writes, whoever makes it; the fifth is the WAL's last frame. Before
  // COMMIT this transaction holds the write lock, so nothing else commits
  // until it ends. When it wrote, a count of one more after it, at the
  // frame it reported, means that nothing else committed between its end
  // and the mark taken after it.
  constexpr size_t kCommitCount = 2, kLastFrame = 4;
  own_commit_.reset();
  committed_frames_.reset();
  const std::optional<CommitMark> before = LatestCommit();
  Prepare("COMMIT").Run();
  const std::optional<CommitMark> after = LatestCommit();
  if (before && after && committed_frames_ && after->words[kCommitCount] == before->words[kCommitCount] + 1 &&
      after->words[kLastFrame] == static_cast<uint32_t>(*committed_frames_)) {
    own_commit_ = OwnCommit{*before, *after};
  }
}

Transaction::Transaction(Database& db) : db_(db), nested_(db.InTransaction()) {
  db_.Prepare(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE").Run();
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      if (nested_) {
        db_.Prepare("ROLLBACK TO nested").Run();
        db_.Prepare("RELEASE nested").Run();
      } else {
        db_.Prepare("ROLLBACK").Run();
      }
    } catch (const Error&) {
      // Nothing more to undo: SQLite rolls back a failed transaction itself.
    }
  }
}

void Transaction::Commit() {
  if (nested_) {
    db_.Prepare("RELEASE nested").Run();
  } else {
    db_.Commit();
  }
  done_ = true;
}

ReadTogether::ReadTogether(Database& db) : db_(db) { db_.Prepare("SAVEPOINT read_together").Run(); }

ReadTogether::~ReadTogether() {
  try {
    db_.Prepare("RELEASE read_together").Run();
  } catch (const Error&) {
    // Only reads were made: there is nothing to keep or lose.
  }
}

}  // namespace platform::outlook
