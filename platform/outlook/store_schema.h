// The layout of store.sqlite and its version. A new file gets the current
// schema; a file of an older version would be migrated here; a file written
// by a newer version is refused rather than misread.
//
// Tables: stores (one per top folder), folders (tree per store, with the
// default-folder number of the default ones), items (every property, Start
// and End as whole minutes, indexed by folder with Start, with End, and the
// long ones by length End - Start, the recurring ones alone),
// user_properties (the texts of one of them indexed), recipients, attachments (bytes copied at Add), folder_fields,
// views (per folder), forms (published per profile, by message class) and
// records (named texts, written with the items saved together with them).
#pragma once

#include <functional>
#include <string>

#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

constexpr int kStoreSchemaVersion = 1;

// A length in minutes no shorter than any item of folder ?1 has: that of
// its longest item, or the limit below which items are not indexed by
// length.
extern const char kLongestItemSql[];

// The user property whose text the store indexes: the mark an activity
// copy carries of the appointment it was made from, looked up for each
// appointment a report reads. Only the items that carry it write to the
// index. The condition, as a search must write it to read the index.
extern const char kIndexedUserProperty[];
extern const char kIndexedUserPropertySql[];

// Sets the connection up and brings the schema to kStoreSchemaVersion.
// An empty store gets the schema and `fill_new_store`'s contents (the default
// folders) in one transaction, so that another program opening the same
// new store at once waits for it and then finds it whole. Throws Error for a
// newer schema.
void PrepareSchema(Database& db, const std::string& path, const std::function<void()>& fill_new_store);

}  // namespace platform::outlook
