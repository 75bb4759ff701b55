#include "platform/outlook/session.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/events/event_queue.h"
#include "platform/outlook/error.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item.h"
#include "platform/outlook/item_batch.h"
#include "platform/outlook/item_store.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/profile_address.h"
#include "platform/outlook/recipients.h"
#include "platform/outlook/store_schema.h"
#include "platform/outlook/view_store.h"
#include "platform/outlook/views.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"

namespace platform::outlook {
namespace {

// A profile name becomes a folder name: nothing that could leave the
// profiles folder or hide in it.
bool IsSafeProfileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 128) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) return false;
  }
  return true;
}

struct DefaultFolder {
  const char* name;
  int number;
  int item_type;
};

// In the order the folder list shows them.
const DefaultFolder kDefaultFolders[] = {
    {"Deleted Items", kFolderDeletedItems, kItemMail}, {"Inbox", kFolderInbox, kItemMail},
    {"Outbox", kFolderOutbox, kItemMail},              {"Sent Items", kFolderSentMail, kItemMail},
    {"Calendar", kFolderCalendar, kItemAppointment},   {"Contacts", kFolderContacts, kItemContact},
    {"Journal", kFolderJournal, kItemJournal},         {"Notes", kFolderNotes, kItemNote},
    {"Tasks", kFolderTasks, kItemTask},                {"Drafts", kFolderDrafts, kItemMail},
};

// Raises, naming `what`, unless `path` is a regular file of the user's (or
// missing, where `may_be_missing`).
void RefuseUnlessOwnFile(const std::string& what, const std::string& path, bool may_be_missing) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (may_be_missing && errno == ENOENT) return;
    Raise("Application", "Open", "cannot examine " + what);
  }
  if (S_ISLNK(st.st_mode)) Raise("Application", "Open", what + " is a symbolic link");
  if (!S_ISREG(st.st_mode)) Raise("Application", "Open", what + " is not a regular file");
  if (st.st_uid != ::geteuid()) Raise("Application", "Open", what + " belongs to another user");
}

// A new store is made the user's alone before SQLite opens it; what stands
// at its place must be a regular file of the user's. Nothing already there
// is opened here: closing a descriptor of the store would drop the locks
// another session of this process holds on it.
void PrepareStoreFile(const std::string& path) {
  platform::win::WritableFile file;
  std::string why;
  if (!file.Open(path, platform::win::WriteStart::kCreateNew, platform::win::NewFileMode::kOwnerOnly, &why)) {
    if (errno != EEXIST) Raise("Application", "Open", "cannot create the store " + why);
    RefuseUnlessOwnFile("the store " + path, path, false);
  }
  // SQLite takes what it finds beside the store (the write-ahead log and its
  // index, a rollback journal) for the store's own newest pages: one left by
  // another user while the folder was open to others would become the
  // store's content.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    RefuseUnlessOwnFile("the store's file " + path + companion, path + companion, true);
  }
}

}  // namespace

std::string Session::PrepareProfileFolder(const std::string& profile) {
  if (!IsSafeProfileName(profile)) Raise("Application", "Open", "\"" + profile + "\" is not a usable profile name");
  const std::string folder = platform::win::SystemRootPath("profiles/" + profile);
  std::string why;
  if (!platform::win::MakeHoldingFolder(platform::win::SystemRootPath("profiles"), &why) ||
      !platform::win::MakePrivateFolder(folder, "the profile folder", &why)) {
    Raise("Application", "Open", "cannot use the profile folder: " + why);
  }
  return folder;
}

std::shared_ptr<Session> Session::Open(const std::string& profile) {
  std::shared_ptr<Session> s(new Session());
  s->profile_folder_ = PrepareProfileFolder(profile);
  // "Name <address>" as a recipient is typed, or the address alone.
  auto [name, address] = ParseRecipientText(ProfileSenderAddress(profile));
  s->sender_address_ = address;
  if (name != address) s->sender_name_ = name;
  std::string path = platform::win::JoinPath(s->profile_folder_, "store.sqlite");
  PrepareStoreFile(path);
  s->db_ = std::make_unique<Database>(path);
  PrepareSchema(*s->db_, path, [&s] { s->CreateDefaultStore(); });
  s->name_space_ = std::make_shared<NameSpace>(s);
  s->explorers_ = std::make_shared<Explorers>(s);
  s->inspectors_ = std::make_shared<Inspectors>(s);
  return s;
}

// The transaction of saves made together and what it must undo or announce.
struct Session::Together {
  explicit Together(Database& db) { transaction.emplace(db); }
  std::optional<Transaction> transaction;
  struct Stored {
    std::weak_ptr<Item> item;
    bool first;  // stored for the first time in this transaction
  };
  std::vector<Stored> stored;
  std::vector<std::pair<int64_t, std::shared_ptr<Item>>> item_adds;
};

Session::~Session() = default;

void Session::CreateDefaultStore() {
  int64_t top = CreateStore(*db_, "Personal Folders");
  int64_t store_id = LoadFolder(*db_, top)->store_id;
  for (const auto& f : kDefaultFolders) {
    int64_t id = CreateFolder(*db_, store_id, top, f.name, f.item_type, f.number);
    AddStandardViews(*db_, id, f.item_type);
  }
}

std::shared_ptr<Item> Session::ItemFor(int64_t id, ItemBatch* batch) {
  auto found = items_.find(id);
  if (found != items_.end()) {
    if (auto live = found->second.lock()) return live;
  }
  std::optional<ItemRecord> record = batch ? batch->Take(id) : std::nullopt;
  if (!record) record = LoadItem(*db_, id);
  if (!record) return nullptr;
  auto form = PublishedForm(record->message_class);
  auto item = MakeItem(shared_from_this(), std::move(*record), std::move(form));
  Remember(id, item);
  return item;
}

void Session::Adopt(const std::shared_ptr<Item>& item) { Remember(item->record().id, item); }

void Session::Remember(int64_t id, const std::shared_ptr<Item>& item) {
  items_[id] = item;
  if (items_.size() < sweep_at_) return;
  std::erase_if(items_, [](const auto& entry) { return entry.second.expired(); });
  // Sweeping again only once the map has doubled keeps the cost per touched
  // item constant while memory stays bounded by the items still alive.
  sweep_at_ = std::max<size_t>(kFirstSweep, 2 * items_.size());
}

void Session::Forget(int64_t id) { items_.erase(id); }

std::shared_ptr<MAPIFolder> Session::FolderFor(int64_t id) {
  auto found = folders_.find(id);
  if (found != folders_.end()) {
    if (auto live = found->second.lock()) return live;
  }
  if (!ReadFolder(id)) return nullptr;
  auto folder = std::make_shared<MAPIFolder>(shared_from_this(), id);
  folders_[id] = folder;
  return folder;
}

void Session::SetStoreReadable(int64_t store_id, bool readable) {
  if (readable) {
    unreadable_stores_.erase(store_id);
  } else {
    unreadable_stores_.insert(store_id);
  }
}

uint64_t Session::FolderVersion(int64_t folder_id) const {
  auto found = folder_versions_.find(folder_id);
  return found == folder_versions_.end() ? 0 : found->second;
}

void Session::FolderChanged(int64_t folder_id) { ++folder_versions_[folder_id]; }

uint64_t Session::FolderEdits(int64_t folder_id) const {
  auto found = folder_edits_.find(folder_id);
  return found == folder_edits_.end() ? 0 : found->second;
}

void Session::WatchFolder(int64_t folder_id, const std::shared_ptr<Items>& items) {
  watchers_.emplace(folder_id, items);
}

void Session::QueueItemAdd(int64_t folder_id, const std::shared_ptr<Item>& item) {
  if (together_ != nullptr) {
    together_->item_adds.emplace_back(folder_id, item);
    return;
  }
  std::weak_ptr<Session> weak = weak_from_this();
  platform::events::Post(
      [weak, folder_id, item] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<Items>> receivers;
        auto range = self->watchers_.equal_range(folder_id);
        for (auto it = range.first; it != range.second;) {
          if (auto live = it->second.lock()) {
            receivers.push_back(live);
            ++it;
          } else {
            it = self->watchers_.erase(it);
          }
        }
        for (const auto& items : receivers) items->OnItemAdd.Fire(item);
      },
      "ItemAdd");
}

void Session::BeginSavingTogether() {
  if (together_ != nullptr) Raise("Store", "save together", "saves are already being made together");
  together_ = std::make_unique<Together>(*db_);
}

void Session::Storing(const std::shared_ptr<Item>& item) {
  if (together_ == nullptr) return;
  for (const Together::Stored& stored : together_->stored) {
    if (stored.item.lock() == item) return;
  }
  together_->stored.push_back({item, item->record().id == 0});
}

void Session::EndSavingTogether(bool commit) {
  std::unique_ptr<Together> together = std::move(together_);
  if (together == nullptr) return;
  if (commit) {
    try {
      together->transaction->Commit();
    } catch (const Error&) {
      Undo(*together);
      throw;
    }
    for (auto& [folder_id, item] : together->item_adds) QueueItemAdd(folder_id, item);
    return;
  }
  Undo(*together);
}

void Session::Undo(Together& together) {
  // Rolled back first, so that what is read back is what the store holds.
  together.transaction.reset();
  for (const Together::Stored& stored : together.stored) {
    std::shared_ptr<Item> item = stored.item.lock();
    if (item == nullptr) continue;
    const int64_t id = item->record().id;
    FolderChanged(item->record().folder_id);
    std::optional<ItemRecord> record = stored.first ? std::nullopt : LoadItem(*db_, id);
    if (record) {
      FolderChanged(record->folder_id);
      item->Reread(std::move(*record));
    } else {
      Forget(id);
      item->MarkGone("its save was undone");
    }
  }
}

std::shared_ptr<const FormDefinition> Session::PublishedForm(const std::string& message_class) {
  auto cached = forms_.find(message_class);
  if (cached != forms_.end()) return cached->second;
  std::shared_ptr<const FormDefinition> form;
  if (auto record = LoadForm(*db_, message_class)) form = ParseFormDefinition(record->definition, record->message_class);
  forms_[message_class] = form;
  return form;
}

void Session::Publish(const std::shared_ptr<const FormDefinition>& form, const std::string& display_name) {
  PublishForm(*db_, {form->message_class, display_name, form->text});
  forms_.clear();
}

bool Session::IsKnownClass(const std::string& message_class) const {
  static const char* const kStandard[] = {"IPM.Note",    "IPM.Appointment", "IPM.Contact",
                                          "IPM.Task",    "IPM.Activity",    "IPM.StickyNote"};
  for (const char* standard : kStandard) {
    if (strcasecmp(message_class.c_str(), standard) == 0) return true;
  }
  return fixture_classes_.count(message_class) > 0;
}

std::string Session::SenderName() const {
  if (!sender_name_.empty()) return sender_name_;
  const char* user = std::getenv("USER");
  return user && *user ? user : "user";
}

}  // namespace platform::outlook
