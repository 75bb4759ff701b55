/*
 * Reads and writes the views and forms tables through prepared statements on the store database.
 * Each function prepares its SQL, binds values by number and steps through the result. Lists read
 * every row, single lookups read one row and then reset the statement, and writes run once. Forms
 * are looked up by message class.
 */
#include "platform/outlook/view_store.h"

namespace platform::outlook {
namespace {

ViewRecord ReadView(const Statement& s) {
  // The column order follows the SELECTs below: id, folder_id, name, view_type and xml.
  return {s.Int(0), s.Int(1), s.Text(2), static_cast<int>(s.Int(3)), s.Text(4)};
}

}  // namespace

std::vector<ViewRecord> ViewsOfFolder(Database& db, int64_t folder_id) {
  // ORDER BY id keeps views in the order they were created, and Views::Item numbers them from 1 in
  // that order.
  Statement& s = db.Prepare("SELECT id, folder_id, name, view_type, xml FROM views WHERE folder_id = ?1 ORDER BY id");
  s.Bind(1, folder_id);
  std::vector<ViewRecord> views;
  while (s.Step()) views.push_back(ReadView(s));
  return views;
}

std::optional<ViewRecord> LoadView(Database& db, int64_t id) {
  Statement& s = db.Prepare("SELECT id, folder_id, name, view_type, xml FROM views WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  ViewRecord v = ReadView(s);
  // The statement stopped after one row, so it is reset here; the list query instead steps until
  // no row is left.
  s.Reset();
  return v;
}

int64_t CreateView(Database& db, int64_t folder_id, const std::string& name, int view_type, const std::string& xml) {
  db.Prepare("INSERT INTO views (folder_id, name, view_type, xml) VALUES (?1, ?2, ?3, ?4)")
      .Bind(1, folder_id)
      .Bind(2, name)
      .Bind(3, int64_t{view_type})
      .Bind(4, xml)
      .Run();
  // The id that SQLite gave the new row.
  return db.LastInsertId();
}

void UpdateViewXml(Database& db, int64_t id, const std::string& xml) {
  db.Prepare("UPDATE views SET xml = ?2 WHERE id = ?1").Bind(1, id).Bind(2, xml).Run();
}

void DeleteView(Database& db, int64_t id) { db.Prepare("DELETE FROM views WHERE id = ?1").Bind(1, id).Run(); }

void PublishForm(Database& db, const FormRecord& form) {
  // INSERT OR REPLACE deletes any row that conflicts on a unique column before inserting, which is
  // how publishing again replaces the earlier definition.
  db.Prepare("INSERT OR REPLACE INTO forms (message_class, display_name, definition) VALUES (?1, ?2, ?3)")
      .Bind(1, form.message_class)
      .Bind(2, form.display_name)
      .Bind(3, form.definition)
      .Run();
}

std::optional<FormRecord> LoadForm(Database& db, const std::string& message_class) {
  Statement& s = db.Prepare("SELECT message_class, display_name, definition FROM forms WHERE message_class = ?1");
  s.Bind(1, message_class);
  if (!s.Step()) return std::nullopt;
  FormRecord f{s.Text(0), s.Text(1), s.Text(2)};
  s.Reset();
  return f;
}

}  // namespace platform::outlook
