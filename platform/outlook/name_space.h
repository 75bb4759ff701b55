// The "MAPI" namespace: the default folders, the top folder of each store and
// items by EntryID. The same object each time.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Folders;
class Item;
class MAPIFolder;

class NameSpace : public SessionObject {
 public:
  explicit NameSpace(std::weak_ptr<Session> session) : SessionObject(std::move(session), "NameSpace") {}

  // 3 Deleted Items, 4 Outbox, 5 Sent Items, 6 Inbox, 9 Calendar, 10 Contacts,
  // 11 Journal, 12 Notes, 13 Tasks, 16 Drafts; raises for another number.
  std::shared_ptr<MAPIFolder> GetDefaultFolder(int number);
  std::shared_ptr<platform::outlook::Folders> Folders();
  // Raises when no item has that id (in that store, when given).
  std::shared_ptr<Item> GetItemFromID(const std::string& entry_id, const std::string& store_id = "");

  // --- harness ---
  // A further store; returns its top folder.
  std::shared_ptr<MAPIFolder> AddStore(const std::string& name);
  // Makes the store of `folder` unreadable (or readable again).
  void SetStoreReadable(const std::shared_ptr<MAPIFolder>& folder, bool readable);
};

}  // namespace platform::outlook
