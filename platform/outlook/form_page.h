// A custom page of an item window and its controls. Controls bound to a user
// property or an item field read and write the item's value itself, so code
// writes show in the control and the user's edits land in the item.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/form_definition.h"
#include "platform/outlook/session_object.h"
#include "platform/outlook/variant.h"

namespace platform::outlook {

class Item;
class FormControl;

class FormPage : public SessionObject {
 public:
  FormPage(std::weak_ptr<Session> session, const FormPageDefinition& definition, std::shared_ptr<Item> item);

  std::string Name();
  // Raises when the page has no control of that name.
  std::shared_ptr<FormControl> Controls(const std::string& name);

 private:
  std::string name_;
  std::vector<std::shared_ptr<FormControl>> controls_;
};

class FormControl : public SessionObject {
 public:
  FormControl(std::weak_ptr<Session> session, FormControlDefinition definition, std::shared_ptr<Item> item)
      : SessionObject(std::move(session), "FormControl"), definition_(std::move(definition)), item_(std::move(item)) {}

  std::string Name() const { return definition_.name; }
  Variant Value();
  void SetValue(const Variant& value);
  std::string Text();
  void SetText(const std::string& text);
  // Combo boxes: the list of choices.
  bool HasList() const { return definition_.kind == "combobox"; }
  std::vector<std::string> List();
  void SetList(const std::vector<std::string>& entries);
  void AddItem(const std::string& entry);
  void Clear();

 private:
  // The type the value has: the bound property's, a field's, or the kind's.
  int ValueType(Item& item) const;
  std::shared_ptr<Item> Owner(const char* member) const;
  // The choices of a combo box; raises for another kind of control.
  std::vector<std::string>& ListOf(const char* member);
  FormControlDefinition definition_;
  std::shared_ptr<Item> item_;
  Variant unbound_value_;
  std::vector<std::string> list_;
};

}  // namespace platform::outlook
