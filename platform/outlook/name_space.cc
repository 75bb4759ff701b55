/*
 * Carries out the namespace's calls against the session. Each member first enters the session
 * under its own name, then resolves folders and items through the session's caches, so repeated
 * lookups of one id return the object still alive. Default folders are checked against a fixed
 * list of numbers before the store is asked. Item lookups turn the EntryID into a row id and, when
 * a store id is given, compare it with the store of the item's folder. AddStore and
 * SetStoreReadable serve the harness.
 */
#include "platform/outlook/name_space.h"

#include "platform/outlook/error.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

std::shared_ptr<MAPIFolder> NameSpace::GetDefaultFolder(int number) {
  auto session = Enter("GetDefaultFolder");
  static const int kNumbers[] = {kFolderDeletedItems, kFolderOutbox,   kFolderSentMail, kFolderInbox,
                                 kFolderCalendar,     kFolderContacts, kFolderJournal,  kFolderNotes,
                                 kFolderTasks,        kFolderDrafts};
  // A number outside the list raises here, before the store is read: 7 is not listed and raises
  // "unknown default folder 7", while 16 passes on to the store.
  bool known = false;
  for (int n : kNumbers) known = known || n == number;
  if (!known) Raise(Kind(), "GetDefaultFolder", "unknown default folder " + std::to_string(number));
  auto id = DefaultFolderId(session->db(), number);
  // A listed number for which the store holds no folder raises with its own message.
  if (!id) Raise(Kind(), "GetDefaultFolder", "the store has no default folder " + std::to_string(number));
  return session->FolderFor(*id);
}

std::shared_ptr<Folders> NameSpace::Folders() {
  auto session = Enter("Folders");
  return std::make_shared<platform::outlook::Folders>(session, 0);
}

std::shared_ptr<Item> NameSpace::GetItemFromID(const std::string& entry_id, const std::string& store_id) {
  auto session = Enter("GetItemFromID");
  int64_t id = ItemIdFromEntryId(entry_id);
  // A converted id of 0 counts as no item and skips the session lookup, so such an EntryID raises
  // below.
  auto item = id ? session->ItemFor(id) : nullptr;
  // The store filter applies only when a store id is given; a folder that cannot be read, or that
  // lies in another store, drops the match, and the call raises as for an unknown id.
  if (item && !store_id.empty()) {
    auto folder = session->ReadFolder(item->record().folder_id);
    if (!folder || StoreEntryId(folder->store_id) != store_id) item = nullptr;
  }
  if (!item) Raise(Kind(), "GetItemFromID", "no item has the id \"" + entry_id + "\"");
  return item;
}

std::shared_ptr<MAPIFolder> NameSpace::AddStore(const std::string& name) {
  auto session = Enter("AddStore");
  if (name.empty()) Raise(Kind(), "AddStore", "a store needs a name");
  // The new store is committed as one transaction before its top folder is looked up.
  Transaction t(session->db());
  int64_t top = CreateStore(session->db(), name);
  t.Commit();
  return session->FolderFor(top);
}

void NameSpace::SetStoreReadable(const std::shared_ptr<MAPIFolder>& folder, bool readable) {
  auto session = Enter("SetStoreReadable");
  // A null folder, or one the store no longer holds, raises; the flag is kept per store id, so it
  // covers every folder of that folder's store.
  auto record = folder ? session->ReadFolder(folder->id()) : std::nullopt;
  if (!record) Raise(Kind(), "SetStoreReadable", "no such folder");
  session->SetStoreReadable(record->store_id, readable);
}

}  // namespace platform::outlook
