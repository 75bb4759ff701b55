#include "platform/outlook/item_store.h"

#include <limits>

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

const char kInsertItem[] = "INSERT INTO items (" TV_ITEM_COLUMNS
                           ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,"
                           "?22,?23,?24,?25,?26,?27,?28)";
const char kUpdateItem[] = "UPDATE items SET (" TV_ITEM_COLUMNS
                           ") = (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,"
                           "?24,?25,?26,?27,?28) WHERE id = ?29";
const char kSelectItem[] = "SELECT " TV_ITEM_COLUMNS " FROM items WHERE id = ?1";
#undef TV_ITEM_COLUMNS

void BindItem(Statement& s, const ItemRecord& r) {
  int i = 0;
  auto text = [&](const std::string& v) { s.Bind(++i, v); };
  auto number = [&](int64_t v) { s.Bind(++i, v); };
  auto real = [&](double v) { s.Bind(++i, v); };
  number(r.folder_id);
  text(r.message_class);
  text(r.subject);
  text(r.body);
  text(r.html_body);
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

void ReadItem(const Statement& s, ItemRecord& r) {
  int i = 0;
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
    s.Bind(text_index, *t).BindNull(text_index + 1);
  } else if (const auto* d = std::get_if<double>(&v)) {
    s.BindNull(text_index).Bind(text_index + 1, *d);
  } else if (const auto* date = std::get_if<VariantDate>(&v)) {
    s.BindNull(text_index).Bind(text_index + 1, date->serial);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    s.BindNull(text_index).Bind(text_index + 1, int64_t{*b});
  } else {
    s.BindNull(text_index).BindNull(text_index + 1);
  }
}

Variant ReadValue(const Statement& s, int text_column, int type) {
  if (!s.IsNull(text_column)) return s.Text(text_column);
  if (s.IsNull(text_column + 1)) return std::monostate{};
  if (type == kOlYesNo) return s.Int(text_column + 1) != 0;
  if (type == kOlDateTime) return VariantDate{s.Real(text_column + 1)};
  return s.Real(text_column + 1);
}

void LoadParts(Database& db, ItemRecord& r) {
  Statement& up = db.Prepare(
      "SELECT name, type, text_value, real_value FROM user_properties WHERE item_id = ?1 ORDER BY position");
  up.Bind(1, r.id);
  while (up.Step()) {
    int type = static_cast<int>(up.Int(1));
    r.user_properties.push_back({up.Text(0), type, ReadValue(up, 2, type)});
  }
  Statement& rc = db.Prepare("SELECT type, name, address FROM recipients WHERE item_id = ?1 ORDER BY position");
  rc.Bind(1, r.id);
  while (rc.Step()) r.recipients.push_back({static_cast<int>(rc.Int(0)), rc.Text(1), rc.Text(2)});
  Statement& at = db.Prepare("SELECT file_name, data FROM attachments WHERE item_id = ?1 ORDER BY position");
  at.Bind(1, r.id);
  while (at.Step()) r.attachments.push_back({at.Text(0), at.Blob(1)});
}

void WriteUserProperties(Database& db, const ItemRecord& r) {
  db.Prepare("DELETE FROM user_properties WHERE item_id = ?1").Bind(1, r.id).Run();
  int64_t position = 0;
  for (const auto& p : r.user_properties) {
    Statement& s = db.Prepare(
        "INSERT INTO user_properties (item_id, position, name, type, text_value, real_value) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    s.Bind(1, r.id).Bind(2, position++).Bind(3, p.name).Bind(4, int64_t{p.type});
    BindValue(s, 5, p.value);
    s.Run();
  }
}

void WriteRecipients(Database& db, const ItemRecord& r) {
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

std::optional<ItemRecord> LoadItem(Database& db, int64_t id) {
  Statement& s = db.Prepare(kSelectItem);
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  ItemRecord r;
  r.id = id;
  ReadItem(s, r);
  s.Reset();
  LoadParts(db, r);
  return r;
}

void WriteItem(Database& db, ItemRecord& r, ItemParts parts) {
  bool is_new = r.id == 0;
  Statement& s = db.Prepare(is_new ? kInsertItem : kUpdateItem);
  BindItem(s, r);
  if (!is_new) s.Bind(29, r.id);
  s.Run();
  if (is_new) r.id = db.LastInsertId();
  // A new item has no parts stored yet: write only those it has.
  if (parts.user_properties && !(is_new && r.user_properties.empty())) WriteUserProperties(db, r);
  if (parts.recipients && !(is_new && r.recipients.empty())) WriteRecipients(db, r);
  if (parts.attachments && !(is_new && r.attachments.empty())) WriteAttachments(db, r);
}

void DeleteItem(Database& db, int64_t id) { db.Prepare("DELETE FROM items WHERE id = ?1").Bind(1, id).Run(); }

std::vector<int64_t> ItemIdsInFolder(Database& db, int64_t folder_id, bool by_start) {
  Statement& s = db.Prepare(by_start ? "SELECT id FROM items WHERE folder_id = ?1 ORDER BY start_min, id"
                                     : "SELECT id FROM items WHERE folder_id = ?1 ORDER BY id");
  s.Bind(1, folder_id);
  std::vector<int64_t> ids;
  while (s.Step()) ids.push_back(s.Int(0));
  return ids;
}

std::vector<int64_t> StoredStartMinutes(Database& db, const std::vector<int64_t>& ids) {
  std::vector<int64_t> minutes;
  minutes.reserve(ids.size());
  for (int64_t id : ids) {
    Statement& s = db.Prepare("SELECT start_min FROM items WHERE id = ?1");
    s.Bind(1, id);
    minutes.push_back(s.Step() ? s.Int(0) : std::numeric_limits<int64_t>::max());
  }
  return minutes;
}

}  // namespace platform::outlook
