// The views of a folder. A view's XML is opaque well-formed text; setting it
// changes this object until Save stores it. New views get their type's
// default definition (a calendar view holds "view/displaytimeunits").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/outlook/session_object.h"
#include "platform/outlook/view_store.h"

namespace platform::outlook {

class View;

constexpr int kOlTableView = 0;
constexpr int kOlCalendarView = 2;

class Views : public SessionObject {
 public:
  Views(std::weak_ptr<Session> session, int64_t folder_id)
      : SessionObject(std::move(session), "Views"), folder_id_(folder_id) {}

  int Count();
  std::shared_ptr<View> Item(int index);  // from 1
  std::shared_ptr<View> Item(const std::string& name);  // raises when missing
  // Types kOlTableView and kOlCalendarView; raises for a name in use.
  std::shared_ptr<View> Add(const std::string& name, int view_type, int save_option = 0);

 private:
  int64_t folder_id_;
};

class View : public SessionObject {
 public:
  View(std::weak_ptr<Session> session, int64_t id) : SessionObject(std::move(session), "View"), id_(id) {}

  std::string Name();
  int ViewType();
  std::string XML();
  void SetXML(const std::string& xml);
  void Save();
  // Harness: removes the view from its folder.
  void Delete();

 private:
  ViewRecord Load(const char* member) const;
  int64_t id_;
  std::optional<std::string> pending_xml_;
};

// Gives a new folder of `item_type` its standard views.
void AddStandardViews(Database& db, int64_t folder_id, int item_type);

}  // namespace platform::outlook
