// A thin RAII layer over SQLite for the store: one connection, prepared
// statements with bound parameters only (no text is ever spliced into SQL),
// and transactions that roll back unless committed. Failures throw Error with
// SQLite's message and the statement's purpose.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::outlook {

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as SQLite numbers them.
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes);
  Statement& BindNull(int index);

  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  // Clears bindings and rewinds, ready for the next use.
  void Reset();

  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// The store's latest commit as the file's shared WAL index records it.
// Every commit, of this connection or of any other process on the file,
// rewrites it; equal marks mean the store stands as it stood.
struct CommitMark {
  std::array<uint32_t, 12> words{};
  bool operator==(const CommitMark&) const = default;
};

// One connection, used by one thread at a time: SQLite does not lock it.
class Database {
 public:
  // Opens (creating) the file; throws Error when it cannot be opened.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs constant SQL (schema, pragmas); never pass outside text here.
  void Exec(const char* sql);

  // Makes every commit so far survive a power loss: one sync of the
  // write-ahead log, which the store's commits do not sync each.
  void SyncCommits();

  // Puts the file in WAL mode. Switching a new file takes it alone for a
  // moment, and there SQLite answers "busy" at once, not after the busy
  // timeout, while another program opens it too: this waits as the timeout
  // would.
  void UseWriteAheadLog();

  // A statement prepared once and kept; it comes back reset.
  Statement& Prepare(const char* sql);

  int64_t LastInsertId() const;
  // True inside an open transaction of this connection.
  bool InTransaction() const;
  // True once that transaction holds the write lock: it stands on the
  // latest commit, and no other connection commits until it ends.
  bool InWriteTransaction() const;

  // Rows this connection has written since it opened; other connections'
  // commits are not counted (seeing those takes a read of the store).
  int64_t OwnChanges() const;
  // The version of the store as this connection last read it: it moves
  // with every commit, ours or another connection's. Reads nothing.
  int64_t ReadVersion() const;
  // The same after a read of the store's header, so that a commit another
  // connection made since shows: cheaper than reading again what it guards.
  int64_t CurrentVersion();
  // A number that moves with every commit of another connection to the
  // store and with none of this one's; reads the store's header.
  int64_t OthersVersion();
  // The mark of the latest commit, read from the WAL index that every
  // connection to the file maps: no lock and no system call, so cheaper
  // than any read of the store. Empty while the index holds no page yet,
  // and while a commit is writing it.
  // REQUIRES: a file in WAL mode, as the store is.
  std::optional<CommitMark> LatestCommit() const;
  // True when the store went from mark `from` to mark `to` by this
  // connection's latest commit and nothing else: no other connection wrote
  // between the two. Reads nothing.
  bool OwnCommitLeadsFrom(const CommitMark& from, const CommitMark& to) const;

  // Commits the open transaction, noting the marks around it for
  // OwnCommitLeadsFrom.
  // REQUIRES: the outermost transaction, begun with BEGIN IMMEDIATE (as
  // Transaction begins it), so that it holds the write lock until COMMIT.
  void Commit();

 private:
  struct OwnCommit {
    CommitMark before;
    CommitMark after;
  };
  // SQLite's WAL hook: called after each commit of this connection that
  // wrote pages, with the number of frames the WAL then holds.
  static int Committed(void* self, sqlite3* db, const char* name, int frames);

  sqlite3* db_ = nullptr;
  // Transparent: a lookup by the statement's text allocates nothing.
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
  // The WAL size that starts a checkpoint, as SQLite's own hook has it.
  int checkpoint_frames_ = 0;
  std::optional<int> committed_frames_;
  std::optional<OwnCommit> own_commit_;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless committed.
// Inside an open transaction it is a savepoint of it: its commit keeps its
// writes for the outer one to commit or roll back, its rollback undoes
// only its own.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool nested_ = false;
  bool done_ = false;
};

// Reads that all see the same state of the store, whatever another
// connection commits meanwhile; also cheaper than a read transaction for
// each statement. A savepoint, so it may stand inside a Transaction.
class ReadTogether {
 public:
  explicit ReadTogether(Database& db);
  ~ReadTogether();
  ReadTogether(const ReadTogether&) = delete;
  ReadTogether& operator=(const ReadTogether&) = delete;

 private:
  Database& db_;
};

}  // namespace platform::outlook
