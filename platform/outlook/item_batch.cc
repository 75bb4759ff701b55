/*
 * Hands out records loaded by one LoadItems call, each at most once, and tells whether this
 * session has written since the load.
 */
#include "platform/outlook/item_batch.h"

#include <algorithm>

#include "platform/outlook/item_store.h"

namespace platform::outlook {

// Members start in declaration order: the write count is read before the load, and taken_ is sized
// after records_ is filled.
ItemBatch::ItemBatch(Database& db, const std::vector<int64_t>& ids)
    : written_at_load_(db.OwnChanges()), records_(LoadItems(db, ids)), taken_(records_.size()) {}

bool ItemBatch::Current(const Database& db) const { return db.OwnChanges() == written_at_load_; }

std::optional<ItemRecord> ItemBatch::Take(int64_t id) {
  // The records are in id order, so a binary search finds the id.
  auto found = std::lower_bound(records_.begin(), records_.end(), id,
                                [](const ItemRecord& record, int64_t wanted) { return record.id < wanted; });
  if (found == records_.end() || found->id != id) return std::nullopt;
  const size_t at = static_cast<size_t>(found - records_.begin());
  // A record already taken has been moved from, so it is never given again.
  if (taken_[at]) return std::nullopt;
  taken_[at] = true;
  return std::move(*found);
}

}  // namespace platform::outlook
