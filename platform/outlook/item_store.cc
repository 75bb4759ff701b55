/*
 * Reads and writes item records in the SQLite store. Each item is one row in items plus ordered
 * rows in user_properties, recipients and attachments, keyed by item id and position. LoadItems
 * sorts and deduplicates the ids and chooses how to name them: one id, a range, or a JSON list. It
 * then reads the matching item rows and each part table in id order, pairing rows with records by
 * walking both. WriteItem inserts or updates the item row, then rewrites only the parts the caller
 * marks. User properties are updated in place when their count is unchanged.
 */
#include "platform/outlook/item_store.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/locale/automation_date.h"

namespace platform::outlook {
namespace {

using platform::locale::FromMinutes;
using platform::locale::ToMinutes;

// The item columns in the order both statements bind them (?1..?28).
#define TV_ITEM_COLUMNS                                                                                      \
  "folder_id, message_class, subject, body, html_body, start_min, end_min, all_day, is_recurring, "         \
  "reminder_set, reminder_play_sound, mileage, billing_information, companies, categories, "               \
  "net_meeting_doc_path, journal_type, sent_on, sender_name, sender_email, rec_type, rec_interval, "       \
  "rec_day_of_week_mask, rec_day_of_month, rec_month_of_year, rec_instance, rec_pattern_start, "           \
  "rec_pattern_end"

// The bind numbers follow TV_ITEM_COLUMNS, which BindItem fills from ?1 in the same order. The
// update adds the id as ?29.
const char kInsertItem[] = "INSERT INTO items (" TV_ITEM_COLUMNS
                           ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,"
                           "?22,?23,?24,?25,?26,?27,?28)";
const char kUpdateItem[] = "UPDATE items SET (" TV_ITEM_COLUMNS
                           ") = (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,"
                           "?24,?25,?26,?27,?28) WHERE id = ?29";

// How a load names its ids: one id (?1); a range of ids (?1 to ?2) that
// holds few others, read along the tables' keys with the others passed
// over; or a list of them as a JSON array text (?1). Either way the
// statements stay constant for any number of ids.
enum class IdForm { kOne, kRange, kList };

#define TV_ONE_ID " = ?1"
#define TV_ID_RANGE " BETWEEN ?1 AND ?2"
#define TV_LISTED_IDS " IN (SELECT value FROM json_each(?1))"
#define TV_SELECT_ITEMS "SELECT id, " TV_ITEM_COLUMNS " FROM items WHERE id"
#define TV_SELECT_PROPERTIES "SELECT item_id, name, type, text_value, real_value FROM user_properties WHERE item_id"
#define TV_SELECT_RECIPIENTS "SELECT item_id, type, name, address FROM recipients WHERE item_id"
#define TV_SELECT_ATTACHMENTS "SELECT item_id, file_name, data FROM attachments WHERE item_id"
#define TV_ITEMS_ORDER " ORDER BY id"
#define TV_PARTS_ORDER " ORDER BY item_id, position"

// The four queries for one IdForm. kLoad is indexed by the enum's value, so its rows must keep the
// enum's order.
struct LoadStatements {
  const char* items;
  const char* properties;
  const char* recipients;
  const char* attachments;
};
// By IdForm.
const LoadStatements kLoad[] = {
    {TV_SELECT_ITEMS TV_ONE_ID, TV_SELECT_PROPERTIES TV_ONE_ID TV_PARTS_ORDER,
     TV_SELECT_RECIPIENTS TV_ONE_ID TV_PARTS_ORDER, TV_SELECT_ATTACHMENTS TV_ONE_ID TV_PARTS_ORDER},
    {TV_SELECT_ITEMS TV_ID_RANGE TV_ITEMS_ORDER, TV_SELECT_PROPERTIES TV_ID_RANGE TV_PARTS_ORDER,
     TV_SELECT_RECIPIENTS TV_ID_RANGE TV_PARTS_ORDER, nullptr /* attachments: as a list, see LoadItems */},
    {TV_SELECT_ITEMS TV_LISTED_IDS TV_ITEMS_ORDER, TV_SELECT_PROPERTIES TV_LISTED_IDS TV_PARTS_ORDER,
     TV_SELECT_RECIPIENTS TV_LISTED_IDS TV_PARTS_ORDER, TV_SELECT_ATTACHMENTS TV_LISTED_IDS TV_PARTS_ORDER}};
// Always a JSON list, so any number of ids, in any order, goes into one statement.
const char kSelectStartsListed[] = "SELECT id, start_min FROM items WHERE id" TV_LISTED_IDS;
#undef TV_ITEM_COLUMNS
#undef TV_ONE_ID
#undef TV_ID_RANGE
#undef TV_LISTED_IDS
#undef TV_SELECT_ITEMS
#undef TV_SELECT_PROPERTIES
#undef TV_SELECT_RECIPIENTS
#undef TV_SELECT_ATTACHMENTS
#undef TV_ITEMS_ORDER
#undef TV_PARTS_ORDER

// A range is read when it holds no more other ids than asked-for ones.
IdForm FormOf(const std::vector<int64_t>& sorted_ids) {
  // One id needs neither a range nor a list.
  if (sorted_ids.size() == 1) return IdForm::kOne;
  const uint64_t span = static_cast<uint64_t>(sorted_ids.back()) - static_cast<uint64_t>(sorted_ids.front());
  // Ids 10, 11, 13 span 3, which is under 2 × 3 = 6, so they are read as a range. Ids 10 and 50
  // span 40, which is not under 4, so they go as a list. The ids are sorted, so the unsigned
  // difference is exact even for ids far apart.
  return span < 2 * sorted_ids.size() ? IdForm::kRange : IdForm::kList;
}

std::string IdList(const std::vector<int64_t>& ids) {
  std::string list = "[";
  for (int64_t id : ids) {
    // The size test tells whether an id was written yet. Ids 3, 7, 9 give "[3,7,9]", and no ids
    // give "[]".
    if (list.size() > 1) list += ',';
    list += std::to_string(id);
  }
  list += ']';
  return list;
}

// Binds the ids (in id order) as statements of `form` read them.
void BindIds(Statement& s, IdForm form, const std::vector<int64_t>& sorted_ids) {
  switch (form) {
    case IdForm::kOne:
      s.Bind(1, sorted_ids.front());
      break;
    // A range binds only its ends. The readers drop rows for ids between them that were not asked
    // for.
    case IdForm::kRange:
      s.Bind(1, sorted_ids.front()).Bind(2, sorted_ids.back());
      break;
    case IdForm::kList:
      s.Bind(1, IdList(sorted_ids));
      break;
  }
}

void BindItem(Statement& s, const ItemRecord& r) {
  int i = 0;
  // Each lambda takes the next bind number, so the order of the calls is the column order.
  auto text = [&](const std::string& v) { s.Bind(++i, v); };
  auto number = [&](int64_t v) { s.Bind(++i, v); };
  auto real = [&](double v) { s.Bind(++i, v); };
  number(r.folder_id);
  text(r.message_class);
  text(r.subject);
  text(r.body);
  text(r.html_body);
  // Start and end are stored as whole minutes, so any finer part is not kept.
  number(ToMinutes(r.start));
  number(ToMinutes(r.end));
  number(r.all_day);
  number(r.is_recurring);
  number(r.reminder_set);
  number(r.reminder_play_sound);
  text(r.mileage);
  text(r.billing_information);
  text(r.companies);
  text(r.categories);
  text(r.net_meeting_doc_path);
  text(r.journal_type);
  real(r.sent_on);
  text(r.sender_name);
  text(r.sender_email);
  const RecurrenceRecord& p = r.recurrence;
  number(p.type);
  number(p.interval);
  number(p.day_of_week_mask);
  number(p.day_of_month);
  number(p.month_of_year);
  number(p.instance);
  real(p.pattern_start);
  real(p.pattern_end);
}

// Reads the item columns that follow the id in column 0.
void ReadItem(const Statement& s, ItemRecord& r) {
  // Reads column 0 as the id, then the rest in the order BindItem binds them, one column per
  // field.
  int i = 0;
  r.id = s.Int(i++);
  r.folder_id = s.Int(i++);
  r.message_class = s.Text(i++);
  r.subject = s.Text(i++);
  r.body = s.Text(i++);
  r.html_body = s.Text(i++);
  r.start = FromMinutes(s.Int(i++));
  r.end = FromMinutes(s.Int(i++));
  r.all_day = s.Int(i++) != 0;
  r.is_recurring = s.Int(i++) != 0;
  r.reminder_set = s.Int(i++) != 0;
  r.reminder_play_sound = s.Int(i++) != 0;
  r.mileage = s.Text(i++);
  r.billing_information = s.Text(i++);
  r.companies = s.Text(i++);
  r.categories = s.Text(i++);
  r.net_meeting_doc_path = s.Text(i++);
  r.journal_type = s.Text(i++);
  r.sent_on = s.Real(i++);
  r.sender_name = s.Text(i++);
  r.sender_email = s.Text(i++);
  RecurrenceRecord& p = r.recurrence;
  p.type = static_cast<int>(s.Int(i++));
  p.interval = static_cast<int>(s.Int(i++));
  p.day_of_week_mask = static_cast<int>(s.Int(i++));
  p.day_of_month = static_cast<int>(s.Int(i++));
  p.month_of_year = static_cast<int>(s.Int(i++));
  p.instance = static_cast<int>(s.Int(i++));
  p.pattern_start = s.Real(i++);
  p.pattern_end = s.Real(i++);
}

void BindValue(Statement& s, int text_index, const Variant& v) {
  if (const auto* t = std::get_if<std::string>(&v)) {
    // Each value takes a text column and the one after it. Text goes in the first column, and
    // numbers, dates and bools go in the second, with the other column null.
    s.Bind(text_index, *t).BindNull(text_index + 1);
  } else if (const auto* d = std::get_if<double>(&v)) {
    s.BindNull(text_index).Bind(text_index + 1, *d);
  } else if (const auto* date = std::get_if<VariantDate>(&v)) {
    s.BindNull(text_index).Bind(text_index + 1, date->serial);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    // A bool is stored as 0 or 1 in the real column.
    s.BindNull(text_index).Bind(text_index + 1, int64_t{*b});
  } else {
    // Any other value leaves both columns null.
    s.BindNull(text_index).BindNull(text_index + 1);
  }
}

Variant ReadValue(const Statement& s, int text_column, int type) {
  // Non-null text wins whatever the declared type, and two null columns give an empty value.
  if (!s.IsNull(text_column)) return s.Text(text_column);
  if (s.IsNull(text_column + 1)) return std::monostate{};
  // The real column is read by the property's type. A kOlYesNo value stored as 1 comes back as
  // true, a kOlDateTime as a date, and anything else as a number.
  if (type == kOlYesNo) return s.Int(text_column + 1) != 0;
  if (type == kOlDateTime) return VariantDate{s.Real(text_column + 1)};
  return s.Real(text_column + 1);
}

// Part rows come in id order, as the records do: each row goes to the
// record of the id in its column 0, found by walking both together. An
// item's rows are gathered first, so that its list is allocated once.
template <typename Part, typename ReadPart>
void LoadPart(Database& db, const char* sql, IdForm form, const std::vector<int64_t>& sorted_ids,
              std::vector<ItemRecord>& records, std::vector<Part> ItemRecord::*parts, ReadPart read) {
  Statement& s = db.Prepare(sql);
  BindIds(s, form, sorted_ids);
  // The cursor only moves forward, because both the rows and the records are in id order.
  auto record = records.begin();
  std::vector<Part> rows;
  const auto keep_rows = [&] {
    // An item with no rows keeps its list empty, as loaded.
    if (rows.empty()) return;
    ((*record).*parts).assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows.clear();
  };
  while (s.Step()) {
    const int64_t id = s.Int(0);
    // A new id closes the rows of the current record, then moves to the first record not below
    // that id. With records 10 and 12 and rows for 10, 10, 11, 12: record 10 gets two rows, the
    // row of 11 finds record 12 and is skipped, and record 12 gets one.
    if (record != records.end() && record->id != id) {
      keep_rows();
      while (record != records.end() && record->id < id) ++record;
    }
    if (record != records.end() && record->id == id) rows.push_back(read(s));
  }
  // The last record's rows are kept once the statement runs out.
  if (record != records.end()) keep_rows();
}

// The properties go in rows of up to kPropertiesAStatement a statement, not
// one statement a row: most items have fewer, so one statement does.
constexpr size_t kPropertiesAStatement = 16;
// Each property row binds item id, position, name, type, text value and real value.
constexpr int kPropertyColumns = 6;

// The statement inserting `rows` properties (1..kPropertiesAStatement).
const char* InsertPropertiesSql(size_t rows) {
  // Built once, on first use. texts[n] inserts n rows and texts[0] stays unused; for n = 2 the
  // values read (?1,...,?6),(?7,...,?12).
  static const auto kTexts = [] {
    std::array<std::string, kPropertiesAStatement + 1> texts;
    for (size_t n = 1; n <= kPropertiesAStatement; ++n) {
      std::string& sql = texts[n];
      sql = "INSERT INTO user_properties (item_id, position, name, type, text_value, real_value) VALUES ";
      for (size_t row = 0; row < n; ++row) {
        sql += row == 0 ? "(" : ",(";
        for (int column = 1; column <= kPropertyColumns; ++column) {
          sql += '?' + std::to_string(row * kPropertyColumns + column);
          sql += column == kPropertyColumns ? ")" : ",";
        }
      }
    }
    return texts;
  }();
  return kTexts[rows].c_str();
}

// Each of the item's properties that differs from the stored one at its
// position written over it: a save changes one or two of an item's
// properties, and removing them all to insert them again rewrites every row.
void UpdateUserProperties(Database& db, const ItemRecord& r, const std::vector<UserPropertyRecord>& stored) {
  // Expects r to hold as many properties as stored, matched position by position. If only the
  // property at position 2 of five changed, one UPDATE runs.
  for (size_t position = 0; position < stored.size(); ++position) {
    const auto& p = r.user_properties[position];
    if (p == stored[position]) continue;
    Statement& s = db.Prepare("UPDATE user_properties SET name = ?3, type = ?4, text_value = ?5, real_value = ?6"
                              " WHERE item_id = ?1 AND position = ?2");
    s.Bind(1, r.id).Bind(2, static_cast<int64_t>(position)).Bind(3, p.name).Bind(4, int64_t{p.type});
    BindValue(s, 5, p.value);
    s.Run();
  }
}

// `replace`: the item's stored properties are removed first (a new item has
// none), unless `stored` tells them and they are as many.
void WriteUserProperties(Database& db, const ItemRecord& r, bool replace,
                         const std::vector<UserPropertyRecord>* stored) {
  // With the same count and the stored list known, only the changed rows are updated.
  if (replace && stored != nullptr && stored->size() == r.user_properties.size()) {
    UpdateUserProperties(db, r, *stored);
    return;
  }
  // Otherwise a stored item's rows are removed and all of them are inserted again from position 0.
  if (replace) db.Prepare("DELETE FROM user_properties WHERE item_id = ?1").Bind(1, r.id).Run();
  const auto& properties = r.user_properties;
  // 20 properties take two statements: 16 rows for positions 0 to 15, then 4 rows for 16 to 19.
  for (size_t first = 0; first < properties.size(); first += kPropertiesAStatement) {
    const size_t rows = std::min(kPropertiesAStatement, properties.size() - first);
    Statement& s = db.Prepare(InsertPropertiesSql(rows));
    for (size_t row = 0; row < rows; ++row) {
      const auto& p = properties[first + row];
      // Row r's parameters start at r × 6 + 1, so row 1 binds ?7 to ?12.
      const int column = static_cast<int>(row) * kPropertyColumns;
      s.Bind(column + 1, r.id)
          .Bind(column + 2, static_cast<int64_t>(first + row))
          .Bind(column + 3, p.name)
          .Bind(column + 4, int64_t{p.type});
      BindValue(s, column + 5, p.value);
    }
    s.Run();
  }
}

void WriteRecipients(Database& db, const ItemRecord& r) {
  // Recipients are always rewritten whole: every row is removed, then one is inserted per
  // recipient, with positions from 0.
  db.Prepare("DELETE FROM recipients WHERE item_id = ?1").Bind(1, r.id).Run();
  int64_t position = 0;
  for (const auto& p : r.recipients) {
    db.Prepare("INSERT INTO recipients (item_id, position, type, name, address) VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, r.id)
        .Bind(2, position++)
        .Bind(3, int64_t{p.type})
        .Bind(4, p.name)
        .Bind(5, p.address)
        .Run();
  }
}

void WriteAttachments(Database& db, const ItemRecord& r) {
  // Attachments are rewritten whole in the same way, with the bytes bound as a blob.
  db.Prepare("DELETE FROM attachments WHERE item_id = ?1").Bind(1, r.id).Run();
  int64_t position = 0;
  for (const auto& a : r.attachments) {
    db.Prepare("INSERT INTO attachments (item_id, position, file_name, data) VALUES (?1, ?2, ?3, ?4)")
        .Bind(1, r.id)
        .Bind(2, position++)
        .Bind(3, a.file_name)
        .BindBlob(4, a.bytes)
        .Run();
  }
}

}  // namespace

std::vector<ItemRecord> LoadItems(Database& db, const std::vector<int64_t>& ids) {
  std::vector<ItemRecord> records;
  // With no ids, no query runs.
  if (ids.empty()) return records;
  std::vector<int64_t> wanted(ids);
  std::sort(wanted.begin(), wanted.end());
  // Sorted and without duplicates, as FormOf, BindIds and the walks below expect: ids 7, 3, 7
  // become 3, 7.
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const IdForm form = FormOf(wanted);
  const LoadStatements& sql = kLoad[static_cast<int>(form)];
  // Held over every query of the load, the part queries included.
  ReadTogether reading(db);
  Statement& s = db.Prepare(sql.items);
  BindIds(s, form, wanted);
  records.reserve(wanted.size());
  auto next = wanted.begin();
  while (s.Step()) {
    const int64_t id = s.Int(0);
    while (next != wanted.end() && *next < id) ++next;
    // Rows for ids inside a range that were not asked for are skipped. An id with no stored row
    // gets no record, so there can be fewer records than ids.
    if (next != wanted.end() && *next == id) ReadItem(s, records.emplace_back());
  }
  // When no item row matched, the part queries are skipped.
  if (records.empty()) return records;
  LoadPart(db, sql.properties, form, wanted, records, &ItemRecord::user_properties, [](const Statement& p) {
    const int type = static_cast<int>(p.Int(2));
    // Columns 1 and 2 hold the name and type, and 3 and 4 hold the value's text and real columns.
    return UserPropertyRecord{p.Text(1), type, ReadValue(p, 3, type)};
  });
  LoadPart(db, sql.recipients, form, wanted, records, &ItemRecord::recipients, [](const Statement& p) {
    return RecipientRecord{static_cast<int>(p.Int(1)), p.Text(2), p.Text(3)};
  });
  // Attachments can be large: those of items in the range but not asked
  // for are never read.
  const IdForm attachments_form = form == IdForm::kRange ? IdForm::kList : form;
  // kLoad's range row has no attachments query, so the list form is used here.
  LoadPart(db, kLoad[static_cast<int>(attachments_form)].attachments, attachments_form, wanted, records,
           &ItemRecord::attachments, [](const Statement& p) { return AttachmentRecord{p.Text(1), p.Blob(2)}; });
  return records;
}

std::optional<ItemRecord> LoadItem(Database& db, int64_t id) {
  std::vector<ItemRecord> records = LoadItems(db, {id});
  // An id that is not stored gives nullopt.
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

void WriteItem(Database& db, ItemRecord& r, ItemParts parts) {
  bool is_new = r.id == 0;
  // Id 0 inserts a new row, and any other id updates the row with that id.
  Statement& s = db.Prepare(is_new ? kInsertItem : kUpdateItem);
  BindItem(s, r);
  if (!is_new) s.Bind(29, r.id);
  s.Run();
  // The new row's id goes into the record, so the part rows below and later saves use it.
  if (is_new) r.id = db.LastInsertId();
  // A new item has no parts stored yet: write only those it has.
  if (parts.user_properties && !(is_new && r.user_properties.empty())) WriteUserProperties(db, r, !is_new, parts.stored_properties);
  // For a new item an empty part is skipped, since it has no rows to remove or insert. A stored
  // item's empty part still runs and removes its old rows.
  if (parts.recipients && !(is_new && r.recipients.empty())) WriteRecipients(db, r);
  if (parts.attachments && !(is_new && r.attachments.empty())) WriteAttachments(db, r);
}

void DeleteItem(Database& db, int64_t id) { db.Prepare("DELETE FROM items WHERE id = ?1").Bind(1, id).Run(); }

std::vector<int64_t> ItemIdsInFolder(Database& db, int64_t folder_id, bool by_start) {
  // By start, equal starts fall back to id order, so the order stays stable.
  Statement& s = db.Prepare(by_start ? "SELECT id FROM items WHERE folder_id = ?1 ORDER BY start_min, id"
                                     : "SELECT id FROM items WHERE folder_id = ?1 ORDER BY id");
  s.Bind(1, folder_id);
  std::vector<int64_t> ids;
  while (s.Step()) ids.push_back(s.Int(0));
  return ids;
}

// Gives one start minute per id, in the order and with the repeats of ids, whatever order the
// query returns.
std::vector<int64_t> StoredStartMinutes(Database& db, const std::vector<int64_t>& ids) {
  std::unordered_map<int64_t, int64_t> stored;
  Statement& s = db.Prepare(kSelectStartsListed);
  s.Bind(1, IdList(ids));
  while (s.Step()) stored.emplace(s.Int(0), s.Int(1));
  std::vector<int64_t> minutes;
  minutes.reserve(ids.size());
  for (int64_t id : ids) {
    auto found = stored.find(id);
    // An id with no stored row gets the largest int64_t, so it sorts after every stored start.
    minutes.push_back(found == stored.end() ? std::numeric_limits<int64_t>::max() : found->second);
  }
  return minutes;
}

}  // namespace platform::outlook
