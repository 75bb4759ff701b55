/*
 * An item's user properties are an ordered vector of name, type and value records inside the
 * item's record. The collection and each property object hold only the item and look up its record
 * again on every call. The collection matches names without regard to case and checks the type and
 * duplicates on Add, which can also add the field to the item's folder. A property object
 * remembers its name and its last slot, so it still finds itself after the vector changes and
 * raises once its name is gone. A value set through it is converted to the stored type.
 */
#include "platform/outlook/user_properties.h"

#include <strings.h>

#include "platform/outlook/error.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

// A linear scan with strcasecmp, so "Due" and "DUE" are the same entry, and the first match wins.
int FindUserProperty(const std::vector<UserPropertyRecord>& properties, const std::string& name) {
  for (size_t i = 0; i < properties.size(); ++i) {
    if (strcasecmp(properties[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<Item> UserProperties::Owner(const char* member) const {
  return EnterOwner(item_, *this, member);
}

int UserProperties::Count() { return static_cast<int>(Owner("Count")->record().user_properties.size()); }

std::shared_ptr<UserProperty> UserProperties::Item(int index) {
  auto item = Owner("Item");
  const auto& properties = item->record().user_properties;
  // Indexes count from 1, so index 1 is slot 0 of the vector.
  CheckIndex(Kind(), index, properties.size());
  const size_t place = static_cast<size_t>(index - 1);
  return std::make_shared<UserProperty>(session_ref(), item, properties[place].name, place);
}

std::shared_ptr<UserProperty> UserProperties::Item(const std::string& name) {
  auto item = Owner("Item");
  int index = FindUserProperty(item->record().user_properties, name);
  // An absent name gives null, not an error; Required wraps this call and raises.
  if (index < 0) return nullptr;
  const size_t place = static_cast<size_t>(index);
  return std::make_shared<UserProperty>(session_ref(), item, item->record().user_properties[place].name, place);
}

std::shared_ptr<UserProperty> UserProperties::Required(const std::string& name) {
  auto found = Item(name);
  if (!found) Raise(Kind(), "Item", "the item has no property named \"" + name + "\"");
  return found;
}

std::shared_ptr<UserProperty> UserProperties::Add(const std::string& name, int type, bool add_to_folder_fields,
                                                  int /*display_format*/) {
  auto item = Owner("Add");
  // Only text, date-time and yes/no are accepted; display_format is ignored.
  if (type != kOlText && type != kOlDateTime && type != kOlYesNo) {
    Raise(Kind(), "Add", "unsupported property type " + std::to_string(type));
  }
  if (name.empty()) Raise(Kind(), "Add", "a property needs a name");
  auto& properties = item->mutable_record().user_properties;
  if (FindUserProperty(properties, name) >= 0) {
    Raise(Kind(), "Add", "the item already has a property named \"" + name + "\"");
  }
  const size_t place = properties.size();
  // A new property starts with its type's empty value: "" for text, false for yes/no, and the
  // no-date serial for date-time.
  properties.push_back({name, type, EmptyValue(type)});
  // An item whose folder_id is 0 gets no folder field, even when one is asked for.
  if (add_to_folder_fields && item->record().folder_id != 0) {
    AddFolderField(session_ref().lock()->db(), item->record().folder_id, name, type);
  }
  // The returned object records the new slot, which is the vector's old size, so its first lookup
  // needs no search.
  return std::make_shared<UserProperty>(session_ref(), item, name, place);
}

size_t UserProperty::Find(const char* member, std::shared_ptr<platform::outlook::Item>& owner) const {
  owner = EnterOwner(item_, *this, member);
  const auto& properties = owner->record().user_properties;
  // Names differ ignoring case, so the same spelling is the same property.
  if (place_ < properties.size() && properties[place_].name == name_) return place_;
  // The remembered slot no longer holds this name, so the vector is searched and the new slot is
  // kept; a property at slot 2 is found at slot 1 once slot 0 is removed.
  int index = FindUserProperty(properties, name_);
  if (index < 0) Raise(Kind(), member, "the property \"" + name_ + "\" no longer exists");
  // place_ is mutable, so this const lookup can update it.
  place_ = static_cast<size_t>(index);
  return place_;
}

const UserPropertyRecord& UserProperty::Read(const char* member, std::shared_ptr<platform::outlook::Item>& owner) const {
  // Find fills owner, and owner keeps the item alive while the returned reference into its record
  // is in use.
  const size_t index = Find(member, owner);
  return owner->record().user_properties[index];
}

std::string UserProperty::Name() {
  std::shared_ptr<platform::outlook::Item> owner;
  return Read("Name", owner).name;
}

int UserProperty::Type() {
  std::shared_ptr<platform::outlook::Item> owner;
  return Read("Type", owner).type;
}

Variant UserProperty::Value() {
  std::shared_ptr<platform::outlook::Item> owner;
  return Read("Value", owner).value;
}

void UserProperty::SetValue(const Variant& value) {
  std::shared_ptr<platform::outlook::Item> owner;
  const size_t index = Find("Value", owner);
  UserPropertyRecord& p = owner->mutable_record().user_properties[index];
  // The value is converted against the type the property stores. A failed conversion raises before
  // the record changes.
  p.value = CoerceVariant(value, p.type, "Value");
}

}  // namespace platform::outlook
