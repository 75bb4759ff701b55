/*
 * Lists and creates the subfolders of one parent, or the top folders when the parent id is 0.
 * Every member goes through Children, which reads the child rows afresh on each call. For a real
 * parent it first checks that the parent still exists and that its store is readable. Add
 * validates the name and the kind, then creates the folder and its standard views in one
 * transaction.
 */
#include "platform/outlook/folders.h"

#include <strings.h>

#include "platform/outlook/error.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/session.h"
#include "platform/outlook/views.h"

namespace platform::outlook {
namespace {

// The item type of a folder made with a default-folder number, or -1.
int ItemTypeOfFolderNumber(int number) {
  // Maps a default-folder number to the item type of a new folder; all five mail folders share the
  // mail type.
  switch (number) {
    case kFolderDeletedItems:
    case kFolderOutbox:
    case kFolderSentMail:
    case kFolderInbox:
    case kFolderDrafts: return kItemMail;
    case kFolderCalendar: return kItemAppointment;
    case kFolderContacts: return kItemContact;
    case kFolderJournal: return kItemJournal;
    case kFolderNotes: return kItemNote;
    case kFolderTasks: return kItemTask;
    default: return -1;
  }
}

std::vector<FolderRecord> Children(Session& session, int64_t parent_id, const char* member) {
  // The top level has no folder record to check, so its children come straight from ChildFolders.
  if (parent_id != 0) {
    auto parent = session.ReadFolder(parent_id);
    if (!parent) Raise("Folders", member, "the folder no longer exists");
    if (!session.StoreReadable(parent->store_id)) Raise("Folders", member, "the store cannot be read");
  }
  return ChildFolders(session.db(), parent_id);
}

}  // namespace

int Folders::Count() {
  auto session = Enter("Count");
  return static_cast<int>(Children(*session, parent_id_, "Count").size());
}

std::shared_ptr<MAPIFolder> Folders::Item(int index) {
  auto session = Enter("Item");
  auto children = Children(*session, parent_id_, "Item");
  // The index counts from 1 and is checked against the current child count before children[index -
  // 1] is read.
  CheckIndex(Kind(), index, children.size());
  return session->FolderFor(children[index - 1].id);
}

std::shared_ptr<MAPIFolder> Folders::Item(const std::string& name) {
  auto session = Enter("Item");
  for (const auto& f : Children(*session, parent_id_, "Item")) {
    // Names match without regard to case, and the first match in row-id order wins.
    if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return session->FolderFor(f.id);
  }
  Raise(Kind(), "Item", "there is no folder named \"" + name + "\"");
}

std::shared_ptr<MAPIFolder> Folders::Add(const std::string& name, int type) {
  auto session = Enter("Add");
  // The top-level collection cannot create folders, because a folder there would be a new store.
  if (parent_id_ == 0) Raise(Kind(), "Add", "stores are not added as folders");
  if (name.empty()) Raise(Kind(), "Add", "a folder needs a name");
  auto children = Children(*session, parent_id_, "Add");
  for (const auto& f : children) {
    // Uses the same case-insensitive rule as Item(name), so "inbox" clashes with an existing
    // "Inbox".
    if (strcasecmp(f.name.c_str(), name.c_str()) == 0) Raise(Kind(), "Add", "a folder named \"" + name + "\" exists");
  }
  // Children above has already raised if the parent was gone.
  FolderRecord parent = *session->ReadFolder(parent_id_);
  // -1 inherits the parent's kind. kFolderCalendar gives kItemAppointment, and an unmapped number
  // gives -1, which raises below.
  int item_type = type == -1 ? parent.item_type : ItemTypeOfFolderNumber(type);
  if (item_type < 0) Raise(Kind(), "Add", "unknown folder type " + std::to_string(type));
  Database& db = session->db();
  Transaction t(db);
  int64_t id = CreateFolder(db, parent.store_id, parent_id_, name, item_type, 0);
  // The folder row and its views are written in the same transaction and commit together.
  AddStandardViews(db, id, item_type);
  t.Commit();
  return session->FolderFor(id);
}

}  // namespace platform::outlook
