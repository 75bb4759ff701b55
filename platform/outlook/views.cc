/*
 * The views of a folder are rows in the store, and these objects keep only a folder id or a view
 * id, reading the rows again on each call. New views get a generated XML definition for their
 * type, and a folder gets a set of standard views chosen by its item type. A View checks that its
 * row still exists before each member. XML that is set is checked for parsing, held in memory and
 * written only on Save.
 */
#include "platform/outlook/views.h"

#include <strings.h>

#include <pugixml.hpp>

#include "platform/outlook/error.h"
#include "platform/outlook/session.h"

namespace platform::outlook {
namespace {

// Escapes the four characters that would break element text, so "R&D" is written as "R&amp;D";
// apostrophes are left as they are.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The definition a new view of the type starts with.
std::string DefaultViewXml(const std::string& name, int view_type) {
  // Any type other than calendar gets the table definition, which has one Subject column.
  if (view_type == kOlCalendarView) {
    return "<?xml version=\"1.0\"?>\n<view type=\"calendar\">\n\t<viewname>" + Escaped(name) +
           "</viewname>\n\t<mode>0</mode>\n\t<displaytimeunits>30</displaytimeunits>\n</view>\n";
  }
  return "<?xml version=\"1.0\"?>\n<view type=\"table\">\n\t<viewname>" + Escaped(name) +
         "</viewname>\n\t<column>\n\t\t<heading>Subject</heading>\n\t\t<prop>Subject</prop>\n\t</column>\n</view>\n";
}

}  // namespace

void AddStandardViews(Database& db, int64_t folder_id, int item_type) {
  struct Standard {
    const char* name;
    int type;
  };
  static const Standard kCalendar[] = {
      {"Day/Week/Month", kOlCalendarView}, {"Active Appointments", kOlTableView}, {"By Category", kOlTableView}};
  static const Standard kMail[] = {{"Messages", kOlTableView}, {"Messages with AutoPreview", kOlTableView}};
  static const Standard kOther[] = {{"By Category", kOlTableView}};
  // The lambda is generic over the three arrays, so each list keeps its own length.
  auto add = [&](const auto& list) {
    for (const auto& v : list) CreateView(db, folder_id, v.name, v.type, DefaultViewXml(v.name, v.type));
  };
  if (item_type == kItemAppointment) {
    add(kCalendar);
  } else if (item_type == kItemMail) {
    add(kMail);
  } else {
    // Item types other than appointment and mail get only By Category.
    add(kOther);
  }
}

int Views::Count() {
  auto session = Enter("Count");
  return static_cast<int>(ViewsOfFolder(session->db(), folder_id_).size());
}

std::shared_ptr<View> Views::Item(int index) {
  auto session = Enter("Item");
  auto views = ViewsOfFolder(session->db(), folder_id_);
  // The index is checked against the list just read, so index 1 is the view with the lowest id.
  CheckIndex(Kind(), index, views.size());
  return std::make_shared<View>(session, views[index - 1].id);
}

std::shared_ptr<View> Views::Item(const std::string& name) {
  auto session = Enter("Item");
  for (const auto& v : ViewsOfFolder(session->db(), folder_id_)) {
    // The first match that ignores case wins.
    if (strcasecmp(v.name.c_str(), name.c_str()) == 0) return std::make_shared<View>(session, v.id);
  }
  Raise(Kind(), "Item", "the folder has no view named \"" + name + "\"");
}

std::shared_ptr<View> Views::Add(const std::string& name, int view_type, int /*save_option*/) {
  auto session = Enter("Add");
  if (view_type != kOlTableView && view_type != kOlCalendarView) {
    Raise(Kind(), "Add", "unsupported view type " + std::to_string(view_type));
  }
  if (name.empty()) Raise(Kind(), "Add", "a view needs a name");
  // Names are unique per folder without regard to case, so "Mine" and "MINE" cannot both exist;
  // the check and the insert are separate statements.
  for (const auto& v : ViewsOfFolder(session->db(), folder_id_)) {
    if (strcasecmp(v.name.c_str(), name.c_str()) == 0) Raise(Kind(), "Add", "a view named \"" + name + "\" exists");
  }
  int64_t id = CreateView(session->db(), folder_id_, name, view_type, DefaultViewXml(name, view_type));
  return std::make_shared<View>(session, id);
}

ViewRecord View::Load(const char* member) const {
  auto session = Enter(member);
  auto view = LoadView(session->db(), id_);
  if (!view) Raise(Kind(), member, "the view no longer exists");
  return *view;
}

std::string View::Name() { return Load("Name").name; }

int View::ViewType() { return Load("ViewType").view_type; }

std::string View::XML() {
  ViewRecord v = Load("XML");
  // XML that is set but not saved is returned instead of the stored text; the row is still read to
  // check that the view exists.
  return pending_xml_ ? *pending_xml_ : v.xml;
}

void View::SetXML(const std::string& xml) {
  // Called only to check that the view exists; the record it returns is not used.
  Load("XML");
  pugi::xml_document doc;
  // pugixml parses the text only to check that it is well-formed; the document is discarded and
  // the text is kept as given.
  if (!doc.load_string(xml.c_str())) Raise(Kind(), "XML", "the text is not well-formed XML");
  pending_xml_ = xml;
}

void View::Save() {
  Load("Save");
  // Without a call to SetXML, Save writes nothing. pending_xml_ is kept after the write, so later
  // XML calls still return it.
  if (pending_xml_) UpdateViewXml(session_ref().lock()->db(), id_, *pending_xml_);
}

void View::Delete() {
  Load("Delete");
  DeleteView(session_ref().lock()->db(), id_);
}

}  // namespace platform::outlook
