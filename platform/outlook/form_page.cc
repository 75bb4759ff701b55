/*
 * Models a form page and its controls, all bound to one item. A page builds one control per
 * definition and finds controls by name without regard to case. A control's value comes from an
 * item field (Start, End or Subject), from a user property in the item's record, or, when unbound,
 * from a value held in the control itself. ValueType picks the type used both to coerce writes and
 * to produce empty values. Combobox controls also keep a list of entries.
 */
#include "platform/outlook/form_page.h"

#include <strings.h>

#include "platform/outlook/error.h"
#include "platform/outlook/item.h"
#include "platform/outlook/timed_item.h"
#include "platform/outlook/user_properties.h"

namespace platform::outlook {

FormPage::FormPage(std::weak_ptr<Session> session, const FormPageDefinition& definition, std::shared_ptr<Item> item)
    : SessionObject(session, "FormPage"), name_(definition.name) {
  // Controls are built once, in definition order, so a value held by an unbound control lasts as
  // long as the page does.
  for (const auto& c : definition.controls) controls_.push_back(std::make_shared<FormControl>(session, c, item));
}

std::string FormPage::Name() {
  Enter("Name");
  return name_;
}

std::shared_ptr<FormControl> FormPage::Controls(const std::string& name) {
  Enter("Controls");
  for (const auto& c : controls_) {
    if (strcasecmp(c->Name().c_str(), name.c_str()) == 0) return c;
  }
  Raise(Kind(), "Controls", "the page \"" + name_ + "\" has no control named \"" + name + "\"");
}

std::shared_ptr<Item> FormControl::Owner(const char* member) const {
  return EnterOwner(item_, *this, member);
}

int FormControl::ValueType(Item& item) const {
  if (!definition_.field.empty()) return definition_.field == "Subject" ? kOlText : kOlDateTime;
  // For a property, the type already stored on the item wins, then the form's declared type, then
  // text; a property declared as type 5 but not yet set reads as a date.
  if (!definition_.property.empty()) {
    int index = FindUserProperty(item.record().user_properties, definition_.property);
    if (index >= 0) return item.record().user_properties[index].type;
    if (item.form()) {
      for (const auto& p : item.form()->properties) {
        if (strcasecmp(p.name.c_str(), definition_.property.c_str()) == 0) return p.type;
      }
    }
    return kOlText;
  }
  // An unbound checkbox holds yes/no, and every other unbound control holds text.
  return definition_.kind == "checkbox" ? kOlYesNo : kOlText;
}

Variant FormControl::Value() {
  auto item = Owner("Value");
  int type = ValueType(*item);
  const ItemRecord& r = item->record();
  if (definition_.field == "Start") return VariantDate{r.start};
  if (definition_.field == "End") return VariantDate{r.end};
  if (definition_.field == "Subject") return r.subject;
  if (!definition_.property.empty()) {
    int index = FindUserProperty(r.user_properties, definition_.property);
    // A property not yet on the item reads as the empty value of its type instead of raising.
    return index >= 0 ? r.user_properties[index].value : EmptyValue(type);
  }
  // An unbound control that was never set gives the empty value of its type.
  return std::holds_alternative<std::monostate>(unbound_value_) ? EmptyValue(type) : unbound_value_;
}

void FormControl::SetValue(const Variant& value) {
  auto item = Owner("Value");
  // Converts the value to the control's type first; Start and End then read it as a date, and
  // Subject reads it as text.
  Variant v = CoerceVariant(value, ValueType(*item), "Value");
  if (!definition_.field.empty()) {
    auto timed = std::dynamic_pointer_cast<TimedItem>(item);
    if (definition_.field == "Subject") {
      item->SetSubject(std::get<std::string>(v));
    } else if (!timed) {
      Raise(Kind(), "Value", "the item has no " + definition_.field);
    } else if (definition_.field == "Start") {
      timed->SetStart(std::get<VariantDate>(v).serial);
    } else {
      timed->SetEnd(std::get<VariantDate>(v).serial);
    }
    return;
  }
  if (definition_.property.empty()) {
    // Unbound values stay on the control and are never written to the item.
    unbound_value_ = v;
    return;
  }
  auto& properties = item->mutable_record().user_properties;
  int index = FindUserProperty(properties, definition_.property);
  if (index >= 0) {
    properties[index].value = v;
  } else {
    // A property not yet on the item is appended with the type ValueType chose, for example the
    // form's declared type.
    properties.push_back({definition_.property, ValueType(*item), v});
  }
}

std::string FormControl::Text() {
  return VariantText(Value());
}

// Text goes through SetValue, so it is coerced to the control's type like any other value.
void FormControl::SetText(const std::string& text) { SetValue(text); }

std::vector<std::string>& FormControl::ListOf(const char* member) {
  // Owner is called only for its check, because the list lives on the control, not on the item.
  Owner(member);
  if (definition_.kind != "combobox") Raise(Kind(), member, "the control " + definition_.name + " has no list");
  return list_;
}

// Returns a copy of the list, while SetList replaces the whole list.
std::vector<std::string> FormControl::List() { return ListOf("List"); }
void FormControl::SetList(const std::vector<std::string>& entries) { ListOf("List") = entries; }
void FormControl::AddItem(const std::string& entry) { ListOf("AddItem").push_back(entry); }
void FormControl::Clear() { ListOf("Clear").clear(); }

}  // namespace platform::outlook
