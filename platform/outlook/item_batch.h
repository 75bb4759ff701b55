// The records of several stored items, loaded together with one query per
// table, to be given out as the items are asked for. A record is given out
// only while this session has written nothing since the load, so an item
// never shows what was stored before one of our own writes. Another
// program's commits show from the next load on: checking for them at every
// item would cost a read of the store per item, the very cost the batch
// saves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/outlook/item_record.h"
#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

class ItemBatch {
 public:
  ItemBatch(Database& db, const std::vector<int64_t>& ids);

  // False once this session wrote to the store after the load.
  bool Current(const Database& db) const;

  // The record of `id`, moved out; nullopt when it was not loaded (not among
  // the ids, no longer stored, or given out already).
  std::optional<ItemRecord> Take(int64_t id);

 private:
  int64_t written_at_load_;
  std::vector<ItemRecord> records_;  // in id order, as loaded
  std::vector<bool> taken_;
};

}  // namespace platform::outlook
