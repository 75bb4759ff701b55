// Items in the store: load, write and delete one item with its user
// properties, recipients and attachments. Callers hold the transaction: a
// Save is one transaction around WriteItem, so a crash never leaves half an
// item behind.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/outlook/item_record.h"
#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

// Which parts of a stored item a write replaces.
struct ItemParts {
  bool user_properties = true;
  bool recipients = true;
  bool attachments = true;
  // The item's user properties as the store holds them, when known: as
  // many as the item has, only those that differ are written.
  const std::vector<UserPropertyRecord>* stored_properties = nullptr;
};

std::optional<ItemRecord> LoadItem(Database& db, int64_t id);

// The stored items among `ids`, in id order, with their parts: one query per
// table, however many ids.
std::vector<ItemRecord> LoadItems(Database& db, const std::vector<int64_t>& ids);

// Inserts the item when record.id is 0 (and sets it), else updates it.
void WriteItem(Database& db, ItemRecord& record, ItemParts parts);

void DeleteItem(Database& db, int64_t id);

// Ids of a folder's items in store order, optionally sorted by Start (stable).
std::vector<int64_t> ItemIdsInFolder(Database& db, int64_t folder_id, bool by_start);

// The stored Start (whole minutes) of each id; a missing item sorts last.
std::vector<int64_t> StoredStartMinutes(Database& db, const std::vector<int64_t>& ids);

}  // namespace platform::outlook
