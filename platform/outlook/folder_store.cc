/*
 * Reads and writes the stores, folders and folder_fields tables through the Database's prepared
 * statements. ReadFolder reads each folder row in kFolderColumns order and turns a NULL parent_id
 * into 0. Creating a folder first takes the next local number from its store's counter, so folders
 * are numbered within their store. CreateStore inserts a store row and then its top folder.
 */
#include "platform/outlook/folder_store.h"

namespace platform::outlook {
namespace {

// ReadFolder reads these columns by position, so this order must match its indexes 0 to 6.
const char kFolderColumns[] = "id, store_id, parent_id, local_no, name, item_type, default_folder";

FolderRecord ReadFolder(const Statement& s) {
  FolderRecord f;
  f.id = s.Int(0);
  f.store_id = s.Int(1);
  // Top folders store NULL as their parent, and the record shows that as 0.
  f.parent_id = s.IsNull(2) ? 0 : s.Int(2);
  f.local_no = s.Int(3);
  f.name = s.Text(4);
  f.item_type = static_cast<int>(s.Int(5));
  f.default_folder = static_cast<int>(s.Int(6));
  return f;
}

int64_t NextFolderNumber(Database& db, int64_t store_id) {
  // Increments the store's counter and returns the value it held before.
  Statement& s = db.Prepare("UPDATE stores SET next_folder_no = next_folder_no + 1 WHERE id = ?1 "
                            "RETURNING next_folder_no - 1");
  s.Bind(1, store_id);
  // With no matching store row nothing is returned, and 1 is used.
  int64_t n = s.Step() ? s.Int(0) : 1;
  s.Reset();
  return n;
}

}  // namespace

std::optional<FolderRecord> LoadFolder(Database& db, int64_t id) {
  static const std::string sql = std::string("SELECT ") + kFolderColumns + " FROM folders WHERE id = ?1";
  Statement& s = db.Prepare(sql.c_str());
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  FolderRecord f = ReadFolder(s);
  s.Reset();
  return f;
}

std::vector<FolderRecord> ChildFolders(Database& db, int64_t parent_id) {
  static const std::string top = std::string("SELECT ") + kFolderColumns +
                                 " FROM folders WHERE parent_id IS NULL ORDER BY store_id";
  static const std::string children =
      std::string("SELECT ") + kFolderColumns + " FROM folders WHERE parent_id = ?1 ORDER BY id";
  // Parent 0 selects every top folder across all stores, ordered by store; any other parent lists
  // its children ordered by row id.
  Statement& s = db.Prepare(parent_id == 0 ? top.c_str() : children.c_str());
  if (parent_id != 0) s.Bind(1, parent_id);
  std::vector<FolderRecord> folders;
  while (s.Step()) folders.push_back(ReadFolder(s));
  return folders;
}

int64_t CreateStore(Database& db, const std::string& name) {
  db.Prepare("INSERT INTO stores DEFAULT VALUES").Run();
  int64_t store_id = db.LastInsertId();
  // The top folder has parent 0, item type 0 and default-folder number 0, and is named after the
  // store.
  return CreateFolder(db, store_id, 0, name, 0, 0);
}

int64_t CreateFolder(Database& db, int64_t store_id, int64_t parent_id, const std::string& name, int item_type,
                     int default_folder) {
  int64_t local_no = NextFolderNumber(db, store_id);
  Statement& s = db.Prepare(
      "INSERT INTO folders (store_id, parent_id, local_no, name, item_type, default_folder) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.Bind(1, store_id);
  if (parent_id == 0) {
    // A parent of 0 is written as NULL, which ReadFolder maps back to 0.
    s.BindNull(2);
  } else {
    s.Bind(2, parent_id);
  }
  s.Bind(3, local_no).Bind(4, name).Bind(5, int64_t{item_type}).Bind(6, int64_t{default_folder}).Run();
  return db.LastInsertId();
}

void RenameFolder(Database& db, int64_t id, const std::string& name) {
  db.Prepare("UPDATE folders SET name = ?2 WHERE id = ?1").Bind(1, id).Bind(2, name).Run();
}

void MoveFolder(Database& db, int64_t id, int64_t new_parent_id) {
  // Only the parent link changes; the store and cycle checks are left to the caller.
  db.Prepare("UPDATE folders SET parent_id = ?2 WHERE id = ?1").Bind(1, id).Bind(2, new_parent_id).Run();
}

std::optional<int64_t> DefaultFolderId(Database& db, int number) {
  // Ordering by store, then id, means the first store holding that default folder wins, and within
  // it the lowest id.
  Statement& s = db.Prepare("SELECT id FROM folders WHERE default_folder = ?1 ORDER BY store_id, id LIMIT 1");
  s.Bind(1, int64_t{number});
  if (!s.Step()) return std::nullopt;
  int64_t id = s.Int(0);
  s.Reset();
  return id;
}

void AddFolderField(Database& db, int64_t folder_id, const std::string& name, int type) {
  // A row that conflicts with a table constraint is skipped instead of raising.
  db.Prepare("INSERT OR IGNORE INTO folder_fields (folder_id, name, type) VALUES (?1, ?2, ?3)")
      .Bind(1, folder_id)
      .Bind(2, name)
      .Bind(3, int64_t{type})
      .Run();
}

std::vector<FolderField> FolderFields(Database& db, int64_t folder_id) {
  Statement& s = db.Prepare("SELECT name, type FROM folder_fields WHERE folder_id = ?1 ORDER BY name");
  s.Bind(1, folder_id);
  std::vector<FolderField> fields;
  while (s.Step()) fields.push_back({s.Text(0), static_cast<int>(s.Int(1))});
  return fields;
}

}  // namespace platform::outlook
