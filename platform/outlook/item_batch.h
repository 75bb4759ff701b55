// The records of several stored items, loaded together with one query per
// table, to be given out as the items are asked for. A record is given out
// only while the store stands where it stood at the load, so an item never
// shows what was stored before a later write, ours or another program's.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/outlook/item_record.h"
#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

class ItemBatch {
 public:
  ItemBatch(Database& db, const std::vector<int64_t>& ids);

  // False once anything was written to the store since the load.
  bool Current(Database& db);

  // The record of `id`, moved out; nullopt when it was not loaded (not among
  // the ids, no longer stored, or given out already).
  std::optional<ItemRecord> Take(int64_t id);

 private:
  ChangeStamp stamp_;
  std::unordered_map<int64_t, ItemRecord> records_;
};

}  // namespace platform::outlook
