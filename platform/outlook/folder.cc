/*
 * Implements the folder object over folder records read through the session. Each accessor first
 * loads the record with Load, which raises once the folder is gone, or with LoadReadable, which
 * also raises while the folder's store is unreadable, and then derives its answer from that
 * record. SetName and MoveTo check the record, write the folders table inside a transaction, tell
 * the session a folder was written, and then commit. Entry ids are built and parsed by the text
 * helpers here: eight zeros, a two-character kind marker, then sixteen uppercase hex digits of the
 * 64-bit value.
 */
#include "platform/outlook/folder.h"

#include <cstdint>

#include "platform/outlook/error.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/items.h"
#include "platform/outlook/session.h"
#include "platform/outlook/views.h"

namespace platform::outlook {
namespace {

// EntryIDs are hexadecimal texts: a kind marker, then the number in 16
// digits. Written by hand: an import asks for ids at every line.
std::string HexId(const char* marker, int64_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string id = "00000000";
  id += marker;
  const uint64_t value = static_cast<uint64_t>(n);
  // Emits the nibbles from the top (shift 60) down to 0, so the number always takes 16 digits with
  // leading zeros; n = 255 gives fourteen zeros then FF. A negative n is first cast to its
  // unsigned two's-complement form.
  for (int shift = 60; shift >= 0; shift -= 4) id += kDigits[(value >> shift) & 0xF];
  return id;
}

const char kFolderMarker[] = "46";
const char kStoreMarker[] = "53";
const char kItemMarker[] = "49";

}  // namespace

std::string FolderEntryId(int64_t local_no) { return HexId(kFolderMarker, local_no); }
std::string StoreEntryId(int64_t store_id) { return HexId(kStoreMarker, store_id); }
std::string ItemEntryId(int64_t id) { return HexId(kItemMarker, id); }

int64_t ItemIdFromEntryId(const std::string& entry_id) {
  const std::string prefix = std::string("00000000") + kItemMarker;
  // Only the item prefix followed by exactly 16 digits is accepted; a folder or store id fails the
  // prefix compare and yields 0, like any malformed text.
  if (entry_id.size() != prefix.size() + 16 || entry_id.compare(0, prefix.size(), prefix) != 0) return 0;
  uint64_t n = 0;
  for (size_t i = prefix.size(); i < entry_id.size(); ++i) {
    char c = entry_id[i];
    // Only uppercase hex digits count, so a lowercase letter or any other character makes the
    // whole id name nothing.
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return 0;
    n = n * 16 + static_cast<uint64_t>(digit);
  }
  // Sixteen hex digits always fit in uint64_t, so the loop cannot overflow; values above
  // INT64_MAX, which is what ItemEntryId gives for a negative id, also map to 0.
  return n > static_cast<uint64_t>(INT64_MAX) ? 0 : static_cast<int64_t>(n);
}

std::string DefaultMessageClassOf(int item_type) {
  switch (item_type) {
    case kItemAppointment: return "IPM.Appointment";
    case kItemContact: return "IPM.Contact";
    case kItemTask: return "IPM.Task";
    case kItemJournal: return "IPM.Activity";
    case kItemNote: return "IPM.StickyNote";
    // Any item type not listed, mail included, falls back to the plain note class.
    default: return "IPM.Note";
  }
}

FolderRecord MAPIFolder::Load(const char* member) const {
  // Enter gives the live session, with the member name used for any error; an absent record means
  // the folder was deleted after this object was made.
  auto session = Enter(member);
  auto folder = session->ReadFolder(id_);
  if (!folder) Raise(Kind(), member, "the folder no longer exists");
  return *folder;
}

FolderRecord MAPIFolder::LoadReadable(const char* member) const {
  FolderRecord f = Load(member);
  // The store check runs only after the record is found, so a deleted folder reports that rather
  // than an unreadable store.
  if (!session_ref().lock()->StoreReadable(f.store_id)) Raise(Kind(), member, "the store cannot be read");
  return f;
}

// Uses the store-local number, not the row id, so the id is unique only within its store.
std::string MAPIFolder::EntryID() { return FolderEntryId(LoadReadable("EntryID").local_no); }

std::string MAPIFolder::StoreID() { return StoreEntryId(Load("StoreID").store_id); }

std::string MAPIFolder::Name() { return Load("Name").name; }

void MAPIFolder::SetName(const std::string& name) {
  // Called only for its check: renaming a deleted folder raises before the new name is validated.
  Load("Name");
  if (name.empty()) Raise(Kind(), "Name", "a folder needs a name");
  auto session = session_ref().lock();
  Database& db = session->db();
  Transaction t(db);
  RenameFolder(db, id_, name);
  // The session is told of the change while the transaction is still open, before the commit.
  session->FolderWritten();
  t.Commit();
}

std::string MAPIFolder::FolderPath() {
  FolderRecord f = Load("FolderPath");
  auto session = session_ref().lock();
  std::string path;
  // Bounded: a tree is never deeper than it has folders, but a broken file
  // must not loop.
  for (int depth = 0; depth < 1000; ++depth) {
    // Builds the path from the leaf upward, prefixing "\" + name at each level; the top folder
    // (parent 0) gets "\\" instead. Inbox under a top folder named Mailbox gives
    // "\\Mailbox\Inbox".
    if (f.parent_id == 0) return "\\\\" + f.name + path;
    path = "\\" + f.name + path;
    auto parent = session->ReadFolder(f.parent_id);
    // A missing parent ends the walk and falls to the raise below, as does passing 1000 levels.
    if (!parent) break;
    f = *parent;
  }
  Raise(Kind(), "FolderPath", "the folder tree is broken");
}

int MAPIFolder::DefaultItemType() { return Load("DefaultItemType").item_type; }

std::string MAPIFolder::DefaultMessageClass() { return DefaultMessageClassOf(Load("DefaultMessageClass").item_type); }

std::shared_ptr<MAPIFolder> MAPIFolder::Parent() {
  FolderRecord f = Load("Parent");
  return f.parent_id == 0 ? nullptr : session_ref().lock()->FolderFor(f.parent_id);
}

std::shared_ptr<Folders> MAPIFolder::Folders() {
  // Subfolders and items need a readable store; Views below checks only that the folder exists.
  LoadReadable("Folders");
  return std::make_shared<platform::outlook::Folders>(session_ref(), id_);
}

std::shared_ptr<Items> MAPIFolder::Items() {
  LoadReadable("Items");
  return Items::ForFolder(session_ref().lock(), id_);
}

std::shared_ptr<Views> MAPIFolder::Views() {
  Load("Views");
  return std::make_shared<platform::outlook::Views>(session_ref(), id_);
}

void MAPIFolder::MoveTo(const std::shared_ptr<MAPIFolder>& new_parent) {
  FolderRecord f = Load("MoveTo");
  if (!new_parent) Raise(Kind(), "MoveTo", "no folder to move to");
  // Both records are loaded before the top-folder and same-store checks, so a deleted target
  // raises first.
  FolderRecord target = new_parent->Load("MoveTo");
  if (f.parent_id == 0) Raise(Kind(), "MoveTo", "a top folder cannot move");
  if (target.store_id != f.store_id) Raise(Kind(), "MoveTo", "the folder can only move within its store");
  auto session = session_ref().lock();
  Database& db = session->db();
  // Walks from the target up to its top folder. Meeting the moved folder on the way means the
  // target is that folder or lies beneath it. The walk stops at a parent id of 0 or at a missing
  // parent.
  for (auto up = std::optional<FolderRecord>(target); up;
       up = up->parent_id ? session->ReadFolder(up->parent_id) : std::nullopt) {
    if (up->id == f.id) Raise(Kind(), "MoveTo", "a folder cannot move into itself");
  }
  Transaction t(db);
  // Only parent_id changes and local_no stays, so a move leaves EntryID unchanged.
  MoveFolder(db, id_, target.id);
  session->FolderWritten();
  t.Commit();
}

std::vector<FolderField> MAPIFolder::FolderFields() {
  Load("FolderFields");
  return platform::outlook::FolderFields(session_ref().lock()->db(), id_);
}

}  // namespace platform::outlook
