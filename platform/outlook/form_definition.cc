/*
 * Turns a form template's XML text into a FormDefinition, validating as it goes, and raises an
 * error naming the source and the reason on any failure. The <form> element gives the message
 * class and display name. Its <property> children give the user properties, and its <page>
 * children give the pages with their <control> elements, all kept in document order. The full text
 * is stored alongside the parsed parts. LoadFormTemplate reads a whole file and hands it to the
 * same parser.
 */
#include "platform/outlook/form_definition.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

#include "platform/outlook/error.h"

namespace platform::outlook {
namespace {

// Every failure is reported as Application.CreateItemFromTemplate, and this function never
// returns.
[[noreturn]] void Bad(const std::string& source, const std::string& why) {
  Raise("Application", "CreateItemFromTemplate", source + ": not a valid form template (" + why + ")");
}

// Accepts only the three property types: 1 text, 5 date, 6 yes/no.
bool IsKnownType(int type) { return type == 1 || type == 5 || type == 6; }

}  // namespace

std::shared_ptr<const FormDefinition> ParseFormDefinition(const std::string& text, const std::string& source) {
  pugi::xml_document doc;
  // parse_default leaves DOCTYPE alone and pugixml never loads external
  // entities; an unknown entity stays text.
  pugi::xml_parse_result parsed = doc.load_string(text.c_str(), pugi::parse_default);
  if (!parsed) Bad(source, parsed.description());
  pugi::xml_node form = doc.child("form");
  // Only a top-level <form> element counts; a document with any other root fails here.
  if (!form) Bad(source, "no <form> element");
  auto def = std::make_shared<FormDefinition>();
  // Missing attributes read as empty strings.
  def->message_class = form.attribute("messageClass").as_string();
  def->display_name = form.attribute("displayName").as_string();
  def->text = text;
  // rfind at position 0 tests for a prefix; an absent messageClass is empty and fails it.
  if (def->message_class.rfind("IPM.", 0) != 0) Bad(source, "the message class must begin with IPM.");
  for (pugi::xml_node p : form.children("property")) {
    // A property with no type attribute defaults to 1, text.
    FormPropertyDefinition prop{p.attribute("name").as_string(), p.attribute("type").as_int(1)};
    if (prop.name.empty() || !IsKnownType(prop.type)) Bad(source, "a property needs a name and a type of 1, 5 or 6");
    def->properties.push_back(prop);
  }
  for (pugi::xml_node pg : form.children("page")) {
    FormPageDefinition page{pg.attribute("name").as_string(), {}};
    if (page.name.empty()) Bad(source, "a page needs a name");
    for (pugi::xml_node c : pg.children("control")) {
      FormControlDefinition control{c.attribute("name").as_string(), c.attribute("kind").as_string(),
                                    c.attribute("property").as_string(), c.attribute("field").as_string()};
      if (control.name.empty()) Bad(source, "a control needs a name");
      // The kind must match one of the three names exactly, case included.
      if (control.kind != "textbox" && control.kind != "combobox" && control.kind != "checkbox") {
        Bad(source, "control " + control.name + " has an unknown kind");
      }
      // The field may be empty, for an unbound or property-bound control, or exactly Start, End or
      // Subject.
      if (!control.field.empty() && control.field != "Start" && control.field != "End" && control.field != "Subject") {
        Bad(source, "control " + control.name + " is bound to an unknown field");
      }
      page.controls.push_back(control);
    }
    def->pages.push_back(page);
  }
  return def;
}

std::shared_ptr<const FormDefinition> LoadFormTemplate(const std::string& path) {
  // Opened in binary mode so the parser receives the file's bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) Raise("Application", "CreateItemFromTemplate", "cannot open the template " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseFormDefinition(text.str(), path);
}

}  // namespace platform::outlook
