// Stores and folders in the store file. A store is a tree of folders under
// one top folder whose name is the store's name; folders are numbered within
// their store, so two stores can hold folders with the same EntryID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

struct FolderRecord {
  int64_t id = 0;
  int64_t store_id = 0;
  int64_t parent_id = 0;  // 0 for a top folder
  int64_t local_no = 0;
  std::string name;
  int item_type = 0;       // the kind of item it holds (0 mail, 1 appointment, ...)
  int default_folder = 0;  // 6 Inbox, 9 Calendar, ... for the default folders
};

struct FolderField {
  std::string name;
  int type = 0;
};

std::optional<FolderRecord> LoadFolder(Database& db, int64_t id);

// Top folders (one per store, in store order) when parent_id is 0.
std::vector<FolderRecord> ChildFolders(Database& db, int64_t parent_id);

// Creates a store with its top folder; returns the top folder's id.
int64_t CreateStore(Database& db, const std::string& name);

int64_t CreateFolder(Database& db, int64_t store_id, int64_t parent_id, const std::string& name, int item_type,
                     int default_folder);
void RenameFolder(Database& db, int64_t id, const std::string& name);
void MoveFolder(Database& db, int64_t id, int64_t new_parent_id);

// The default folder `number` of the first store that has one.
std::optional<int64_t> DefaultFolderId(Database& db, int number);

// Fields that the folder's views can show (UserProperties.Add(..., True)).
void AddFolderField(Database& db, int64_t folder_id, const std::string& name, int type);
std::vector<FolderField> FolderFields(Database& db, int64_t folder_id);

}  // namespace platform::outlook
