// A folder of a store. EntryID is stable and unique within its store (two
// stores can hold the same id); FolderPath is "\\" + the store's top-folder
// name, then "\" + each name down, following renames and moves. A folder of a
// store made unreadable raises on EntryID, Folders and Items.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/outlook/folder_store.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Folders;
class Items;
class Views;

class MAPIFolder : public SessionObject, public std::enable_shared_from_this<MAPIFolder> {
 public:
  MAPIFolder(std::weak_ptr<Session> session, int64_t id) : SessionObject(std::move(session), "MAPIFolder"), id_(id) {}

  std::string EntryID();
  std::string StoreID();
  std::string Name();
  void SetName(const std::string& name);
  std::string FolderPath();
  int DefaultItemType();
  std::string DefaultMessageClass();
  // The parent folder, or null for a top folder.
  std::shared_ptr<MAPIFolder> Parent();
  std::shared_ptr<platform::outlook::Folders> Folders();
  // A live collection of the folder's items, in store order.
  std::shared_ptr<platform::outlook::Items> Items();
  std::shared_ptr<platform::outlook::Views> Views();

  // Harness: move under another folder of the same store; the fields that
  // UserProperties.Add(..., True) recorded.
  void MoveTo(const std::shared_ptr<MAPIFolder>& new_parent);
  std::vector<FolderField> FolderFields();

  int64_t id() const { return id_; }

 private:
  friend class SavedTogether;
  friend std::optional<std::string> ReadRecord(MAPIFolder& folder, const std::string& name);
  friend void SyncCommitted(MAPIFolder& folder);
  FolderRecord Load(const char* member) const;
  // Also raises while the folder's store is unreadable.
  FolderRecord LoadReadable(const char* member) const;
  int64_t id_;
};

// Ids as text: a folder's within its store, a store's, an item's.
std::string FolderEntryId(int64_t local_no);
std::string StoreEntryId(int64_t store_id);
std::string ItemEntryId(int64_t id);
// The item id an EntryID names, or 0 when it names none.
int64_t ItemIdFromEntryId(const std::string& entry_id);

// The message class of new items of a folder holding `item_type`.
std::string DefaultMessageClassOf(int item_type);

}  // namespace platform::outlook
