#include "platform/outlook/item_batch.h"

#include "platform/outlook/item_store.h"

namespace platform::outlook {

ItemBatch::ItemBatch(Database& db, const std::vector<int64_t>& ids) : written_at_load_(db.OwnChanges()) {
  for (ItemRecord& record : LoadItems(db, ids)) {
    const int64_t id = record.id;
    records_.emplace(id, std::move(record));
  }
}

bool ItemBatch::Current(const Database& db) const { return db.OwnChanges() == written_at_load_; }

std::optional<ItemRecord> ItemBatch::Take(int64_t id) {
  auto found = records_.find(id);
  if (found == records_.end()) return std::nullopt;
  std::optional<ItemRecord> record = std::move(found->second);
  records_.erase(found);
  return record;
}

}  // namespace platform::outlook
