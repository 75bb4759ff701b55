// Views of a folder and forms published for the profile, in the store file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/outlook/sqlite_db.h"

namespace platform::outlook {

struct ViewRecord {
  int64_t id = 0;
  int64_t folder_id = 0;
  std::string name;
  int view_type = 0;  // 0 table, 2 calendar
  std::string xml;
};

std::vector<ViewRecord> ViewsOfFolder(Database& db, int64_t folder_id);
std::optional<ViewRecord> LoadView(Database& db, int64_t id);
int64_t CreateView(Database& db, int64_t folder_id, const std::string& name, int view_type, const std::string& xml);
void UpdateViewXml(Database& db, int64_t id, const std::string& xml);
void DeleteView(Database& db, int64_t id);

struct FormRecord {
  std::string message_class;
  std::string display_name;
  std::string definition;  // the template text the form was published from
};

// Publishing again replaces the earlier definition.
void PublishForm(Database& db, const FormRecord& form);
std::optional<FormRecord> LoadForm(Database& db, const std::string& message_class);

}  // namespace platform::outlook
