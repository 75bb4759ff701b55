#include "platform/outlook/store_schema.h"

#include <string>

#include "platform/outlook/error.h"

namespace platform::outlook {
namespace {

const char kSchema[] = R"sql(
CREATE TABLE stores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  next_folder_no INTEGER NOT NULL DEFAULT 1);
CREATE TABLE folders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  store_id INTEGER NOT NULL REFERENCES stores(id),
  parent_id INTEGER REFERENCES folders(id),
  local_no INTEGER NOT NULL,
  name TEXT NOT NULL,
  item_type INTEGER NOT NULL,
  default_folder INTEGER NOT NULL DEFAULT 0);
CREATE INDEX folders_parent ON folders(parent_id);
CREATE TABLE items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  folder_id INTEGER NOT NULL REFERENCES folders(id),
  message_class TEXT NOT NULL,
  subject TEXT NOT NULL, body TEXT NOT NULL, html_body TEXT NOT NULL,
  start_min INTEGER NOT NULL, end_min INTEGER NOT NULL,
  all_day INTEGER NOT NULL, is_recurring INTEGER NOT NULL,
  reminder_set INTEGER NOT NULL, reminder_play_sound INTEGER NOT NULL,
  mileage TEXT NOT NULL, billing_information TEXT NOT NULL, companies TEXT NOT NULL,
  categories TEXT NOT NULL, net_meeting_doc_path TEXT NOT NULL, journal_type TEXT NOT NULL,
  sent_on REAL NOT NULL, sender_name TEXT NOT NULL, sender_email TEXT NOT NULL,
  rec_type INTEGER NOT NULL, rec_interval INTEGER NOT NULL, rec_day_of_week_mask INTEGER NOT NULL,
  rec_day_of_month INTEGER NOT NULL, rec_month_of_year INTEGER NOT NULL, rec_instance INTEGER NOT NULL,
  rec_pattern_start REAL NOT NULL, rec_pattern_end REAL NOT NULL);
CREATE INDEX items_folder_start ON items(folder_id, start_min);
CREATE INDEX items_folder_end ON items(folder_id, end_min);
CREATE TABLE user_properties (
  item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  name TEXT NOT NULL, type INTEGER NOT NULL,
  text_value TEXT, real_value REAL,
  PRIMARY KEY (item_id, position)) WITHOUT ROWID;
CREATE TABLE recipients (
  item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  type INTEGER NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL,
  PRIMARY KEY (item_id, position)) WITHOUT ROWID;
CREATE TABLE attachments (
  item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  file_name TEXT NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY (item_id, position));
CREATE TABLE folder_fields (
  folder_id INTEGER NOT NULL REFERENCES folders(id),
  name TEXT NOT NULL, type INTEGER NOT NULL,
  PRIMARY KEY (folder_id, name)) WITHOUT ROWID;
CREATE TABLE views (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  folder_id INTEGER NOT NULL REFERENCES folders(id),
  name TEXT NOT NULL, view_type INTEGER NOT NULL, xml TEXT NOT NULL);
CREATE INDEX views_folder ON views(folder_id);
CREATE TABLE forms (
  message_class TEXT PRIMARY KEY COLLATE NOCASE,
  display_name TEXT NOT NULL,
  definition TEXT NOT NULL);
)sql";

// Tables and indexes added to this schema version after stores of it were
// first written: made on open when missing, so an existing store keeps
// opening and older programs keep reading and writing it (they leave a table
// they do not know alone, and SQLite keeps every index up to date). Long
// items by length: bound a search by End to a range of Start (see
// kLongestItemSql); recurring items: the recurring series of a calendar
// without reading it all; the indexed user property's texts: the items
// that carry one, without reading every item of the folder. Each holds only
// the few items or properties it is for, so that saving an ordinary item
// writes none. Records: named texts a program keeps in the store beside
// items saved together with them.
struct LaterObject {
  const char* type;
  const char* name;
  const char* sql;
};
// An item longer than this many minutes is a long one.
#define TV_LONG_ITEM_MINUTES "60"
#define TV_LONG_ITEM "end_min - start_min > " TV_LONG_ITEM_MINUTES
#define TV_INDEXED_USER_PROPERTY "Copied From"
#define TV_INDEXED_USER_PROPERTY_SQL "name = '" TV_INDEXED_USER_PROPERTY "' COLLATE NOCASE"
const LaterObject kLaterObjects[] = {
    {"index", "items_folder_long",
     "CREATE INDEX IF NOT EXISTS items_folder_long ON items(folder_id, end_min - start_min) WHERE " TV_LONG_ITEM},
    {"index", "items_folder_recurring_only",
     "CREATE INDEX IF NOT EXISTS items_folder_recurring_only ON items(folder_id) WHERE is_recurring = 1"},
    {"table", "records", "CREATE TABLE IF NOT EXISTS records (name TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"index", "user_properties_indexed_text",
     "CREATE INDEX IF NOT EXISTS user_properties_indexed_text ON user_properties(text_value COLLATE NOCASE) WHERE "
     TV_INDEXED_USER_PROPERTY_SQL},
};

// Indexes of every item that the two above replace: each cost a write at
// every save. Dropped on open; a program that still makes them makes them
// again, and the next open of this one drops them.
const LaterObject kRetiredObjects[] = {
    {"index", "items_folder_length", "DROP INDEX IF EXISTS items_folder_length"},
    {"index", "items_folder_recurring", "DROP INDEX IF EXISTS items_folder_recurring"},
};

}  // namespace

// Searches items_folder_long only: a folder without long items answers
// the limit.
const char kLongestItemSql[] = "SELECT coalesce((SELECT end_min - start_min FROM items WHERE folder_id = ?1 AND "
    TV_LONG_ITEM " ORDER BY end_min - start_min DESC LIMIT 1), " TV_LONG_ITEM_MINUTES ")";
const char kIndexedUserProperty[] = TV_INDEXED_USER_PROPERTY;
const char kIndexedUserPropertySql[] = TV_INDEXED_USER_PROPERTY_SQL;
#undef TV_INDEXED_USER_PROPERTY_SQL
#undef TV_INDEXED_USER_PROPERTY
#undef TV_LONG_ITEM
#undef TV_LONG_ITEM_MINUTES

namespace {

bool HasObject(Database& db, const LaterObject& object) {
  Statement& s = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2");
  s.Bind(1, std::string_view(object.type)).Bind(2, std::string_view(object.name));
  const bool found = s.Step();
  s.Reset();  // as in UserVersion
  return found;
}

int UserVersion(Database& db) {
  Statement& s = db.Prepare("PRAGMA user_version");
  const int version = s.Step() ? static_cast<int>(s.Int(0)) : 0;
  // A statement left on its row would hold the session in that snapshot: it
  // would never see another program's writes, and its own would fail.
  s.Reset();
  return version;
}

}  // namespace

namespace {

void RefuseNewer(int version, const std::string& path) {
  if (version <= kStoreSchemaVersion) return;
  Raise("Store", "open",
        path + " was written by a newer version (schema " + std::to_string(version) + "; this program reads up to " +
            std::to_string(kStoreSchemaVersion) + ")");
}

}  // namespace

void PrepareSchema(Database& db, const std::string& path, const std::function<void()>& fill_new_store) {
  // WAL keeps readers and the one writer apart; NORMAL syncs at checkpoints,
  // which keeps every commit atomic across a crash of the process.
  db.UseWriteAheadLog();
  db.Exec("PRAGMA synchronous=NORMAL");
  db.Exec("PRAGMA foreign_keys=ON");
  int version = UserVersion(db);
  RefuseNewer(version, path);
  // No write lock on an ordinary open: other programs may be writing.
  bool complete = version == kStoreSchemaVersion;
  for (const auto& object : kLaterObjects) complete = complete && HasObject(db, object);
  for (const auto& object : kRetiredObjects) complete = complete && !HasObject(db, object);
  if (complete) return;
  static_assert(kStoreSchemaVersion == 1, "migrate older schemas here before raising the version");
  Transaction t(db);
  // Read again under the write lock: another program may have made the
  // schema while this one waited for it.
  version = UserVersion(db);
  RefuseNewer(version, path);
  const bool empty = version < kStoreSchemaVersion;
  if (empty) db.Exec(kSchema);
  for (const auto& object : kRetiredObjects) db.Exec(object.sql);
  for (const auto& object : kLaterObjects) db.Exec(object.sql);
  if (empty) {
    db.Exec("PRAGMA user_version=1");
    fill_new_store();
  }
  t.Commit();
}

}  // namespace platform::outlook
