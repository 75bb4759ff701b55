// One open profile: the store file, the live objects (one per stored item,
// one per window), the guard, injected faults and the mail log. Every object
// of the model holds its session weakly; the Application owns it, so the
// session ends with the Application and later calls raise.
//
// Internal to the object model: add-ins reach it only through Application.
// Single-threaded: the host's thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/outlook/fault_injection.h"
#include "platform/outlook/folder_records.h"
#include "platform/outlook/form_definition.h"
#include "platform/outlook/item_record.h"
#include "platform/outlook/mail_log.h"
#include "platform/outlook/security_guard.h"
#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

class Explorers;
class ItemBatch;
class Inspectors;
class Item;
class Items;
class MAPIFolder;
class NameSpace;

// Default folder numbers.
constexpr int kFolderDeletedItems = 3;
constexpr int kFolderOutbox = 4;
constexpr int kFolderSentMail = 5;
constexpr int kFolderInbox = 6;
constexpr int kFolderCalendar = 9;
constexpr int kFolderContacts = 10;
constexpr int kFolderJournal = 11;
constexpr int kFolderNotes = 12;
constexpr int kFolderTasks = 13;
constexpr int kFolderDrafts = 16;

// Item types (what a folder holds).
constexpr int kItemMail = 0;
constexpr int kItemAppointment = 1;
constexpr int kItemContact = 2;
constexpr int kItemTask = 3;
constexpr int kItemJournal = 4;
constexpr int kItemNote = 5;

class Session : public std::enable_shared_from_this<Session> {
 public:
  // Opens profiles/<profile>/store.sqlite under the system root, creating the
  // profile with its default store and folders when new. Throws Error for a
  // bad profile name, an unreadable file or a newer schema.
  static std::shared_ptr<Session> Open(const std::string& profile);
  // The profile's folder under the system root, made the user's alone.
  // Throws Error for a bad profile name or a folder that may not be used (a
  // link, another user's).
  static std::string PrepareProfileFolder(const std::string& profile);
  ~Session();

  const std::string& ProfileFolder() const { return profile_folder_; }
  Database& db() { return *db_; }
  FaultInjector& faults() { return faults_; }
  SecurityGuard& guard() { return guard_; }
  std::vector<MailLogEntry>& mail_log() { return mail_log_; }
  std::string& version() { return version_; }

  std::shared_ptr<NameSpace> name_space() { return name_space_; }
  std::shared_ptr<Explorers> explorers() { return explorers_; }
  std::shared_ptr<Inspectors> inspectors() { return inspectors_; }

  // The one live object of a stored item; null when no such item is stored.
  // Made from the batch's record of it when the batch holds one.
  std::shared_ptr<Item> ItemFor(int64_t id, ItemBatch* batch = nullptr);
  // Registers an item that was just stored for the first time.
  void Adopt(const std::shared_ptr<Item>& item);
  // Drops an item from the map (deleted, or sent and so replaced).
  void Forget(int64_t id);
  // Live objects held by the map: the entries of items nobody holds any
  // more are swept out, so a session that touches many items stays flat.
  size_t TrackedItemCount() const { return items_.size(); }

  std::shared_ptr<MAPIFolder> FolderFor(int64_t id);
  // The folder's record, or none when it no longer exists; kept in memory
  // until the store changes.
  std::optional<FolderRecord> ReadFolder(int64_t id) { return folder_records_.Load(*db_, id); }
  // REQUIRES: called by whatever changes a stored folder's name or place.
  void FolderWritten() { folder_records_.Forget(); }

  // A store whose folders cannot be read (harness).
  void SetStoreReadable(int64_t store_id, bool readable);
  bool StoreReadable(int64_t store_id) const { return !unreadable_stores_.count(store_id); }

  // Live collections reload when their folder's version moves: items came
  // or went; edits count every store of an item of the folder.
  uint64_t FolderVersion(int64_t folder_id) const;
  void FolderChanged(int64_t folder_id);
  uint64_t FolderEdits(int64_t folder_id) const;
  void FolderEdited(int64_t folder_id) { ++folder_edits_[folder_id]; }

  // ItemAdd: queued for every live collection of the folder; while saves
  // are made together, once they are committed.
  void WatchFolder(int64_t folder_id, const std::shared_ptr<Items>& items);
  void QueueItemAdd(int64_t folder_id, const std::shared_ptr<Item>& item);

  // Saves made together (see saved_together.h): one transaction from Begin
  // to End. Ended without commit, the items stored meanwhile are as the
  // store holds them again: one stored first meanwhile is gone, another
  // reads its stored fields back.
  void BeginSavingTogether();
  void EndSavingTogether(bool commit);
  bool SavingTogether() const { return together_ != nullptr; }
  // REQUIRES: called by Item::Store before it writes.
  void Storing(const std::shared_ptr<Item>& item);

  // The form of a message class: published for the profile, else none.
  std::shared_ptr<const FormDefinition> PublishedForm(const std::string& message_class);
  void Publish(const std::shared_ptr<const FormDefinition>& form, const std::string& display_name);

  // Classes that Items.Add gives without a published form: the standard ones
  // and those a fixture defines.
  bool IsKnownClass(const std::string& message_class) const;
  void DefineFixtureClass(const std::string& message_class) { fixture_classes_.insert(message_class); }

  // Activation order of windows: the front window has the highest number.
  uint64_t NextActivation() { return ++activations_; }

  // The system's sender for sent mail.
  std::string SenderName() const;
  const std::string& SenderAddress() const { return sender_address_; }

 private:
  Session() = default;
  // REQUIRES: inside the transaction that made the store's schema.
  void CreateDefaultStore();
  void Remember(int64_t id, const std::shared_ptr<Item>& item);
  struct Together;
  void Undo(Together& together);
  static constexpr size_t kFirstSweep = 256;

  std::string profile_folder_;
  std::string sender_address_;
  std::string sender_name_;  // from the profile's "Name <address>"; else the system user's
  std::unique_ptr<Database> db_;
  FaultInjector faults_;
  SecurityGuard guard_;
  std::vector<MailLogEntry> mail_log_;
  std::string version_ = "12.0.0.6423";
  std::shared_ptr<NameSpace> name_space_;
  std::shared_ptr<Explorers> explorers_;
  std::shared_ptr<Inspectors> inspectors_;
  std::unordered_map<int64_t, std::weak_ptr<Item>> items_;
  size_t sweep_at_ = kFirstSweep;
  std::unordered_map<int64_t, std::weak_ptr<MAPIFolder>> folders_;
  FolderRecords folder_records_;
  std::set<int64_t> unreadable_stores_;
  std::unordered_map<int64_t, uint64_t> folder_versions_;
  std::unordered_map<int64_t, uint64_t> folder_edits_;
  std::multimap<int64_t, std::weak_ptr<Items>> watchers_;
  std::map<std::string, std::shared_ptr<const FormDefinition>> forms_;
  std::set<std::string> fixture_classes_;
  uint64_t activations_ = 0;
  std::unique_ptr<Together> together_;
};

}  // namespace platform::outlook
