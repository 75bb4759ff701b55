// A form template (the ".oft" file of this stand-in): an XML document that
// names the message class, the display name, the user properties an item of
// the class carries and the custom pages with their controls.
//
//   <form messageClass="IPM.Appointment.Example" displayName="Example">
//     <property name="Project" type="1"/>          type: 1 text, 5 date, 6 yes/no
//     <page name="Details">
//       <control name="ProjectBox" kind="combobox" property="Project"/>
//       <control name="StartBox" kind="textbox" field="Start"/>
//       <control name="NoteBox" kind="textbox"/>    unbound
//     </page>
//   </form>
//
// kind: textbox, combobox or checkbox; field: Start, End or Subject.
// No DTD is read and no entity is resolved.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::outlook {

struct FormControlDefinition {
  std::string name;
  std::string kind;
  std::string property;  // bound user property, or ""
  std::string field;     // bound item field, or ""
};

struct FormPageDefinition {
  std::string name;
  std::vector<FormControlDefinition> controls;
};

struct FormPropertyDefinition {
  std::string name;
  int type = 1;
};

struct FormDefinition {
  std::string message_class;
  std::string display_name;
  std::vector<FormPropertyDefinition> properties;
  std::vector<FormPageDefinition> pages;
  std::string text;  // the template as read, kept when the form is published
};

// Throws Error naming `source` when the text is not a valid template.
std::shared_ptr<const FormDefinition> ParseFormDefinition(const std::string& text, const std::string& source);

// Reads and parses a template file; throws Error when missing or invalid.
std::shared_ptr<const FormDefinition> LoadFormTemplate(const std::string& path);

}  // namespace platform::outlook
