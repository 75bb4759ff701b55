// The user properties of an item: typed values (1 text, 5 date-time, 6 yes/no)
// found by name, ignoring case. A missing name gives null from Item(name); the
// raising form is Required(name).
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/item_record.h"
#include "platform/outlook/session_object.h"
#include "platform/outlook/variant.h"

namespace platform::outlook {

class Item;
class UserProperty;

class UserProperties : public SessionObject {
 public:
  UserProperties(std::weak_ptr<Session> session, std::shared_ptr<platform::outlook::Item> item)
      : SessionObject(std::move(session), "UserProperties"), item_(std::move(item)) {}

  int Count();
  std::shared_ptr<UserProperty> Item(int index);  // from 1; raises out of range
  std::shared_ptr<UserProperty> Item(const std::string& name);  // null when absent
  std::shared_ptr<UserProperty> Required(const std::string& name);  // raises when absent
  // Raises for a name the item already has or an unknown type. With
  // `add_to_folder_fields` the folder's views can show the field too.
  std::shared_ptr<UserProperty> Add(const std::string& name, int type, bool add_to_folder_fields = true,
                                    int display_format = 0);

 private:
  std::shared_ptr<platform::outlook::Item> Owner(const char* member) const;
  std::shared_ptr<platform::outlook::Item> item_;
};

class UserProperty : public SessionObject {
 public:
  // `place`: where the item's property of this name was when it was found.
  UserProperty(std::weak_ptr<Session> session, std::shared_ptr<platform::outlook::Item> item, std::string name,
               size_t place)
      : SessionObject(std::move(session), "UserProperty"), item_(std::move(item)), name_(std::move(name)),
        place_(place) {}

  std::string Name();
  int Type();
  // Text, date or Boolean, as stored.
  Variant Value();
  // Converted to the property's type; raises "Type mismatch" when it cannot.
  void SetValue(const Variant& value);

 private:
  // The item, entered for `member` into `owner`, and the place of its
  // property of this name in the record, or the property itself; raises
  // when either is gone.
  size_t Find(const char* member, std::shared_ptr<platform::outlook::Item>& owner) const;
  const UserPropertyRecord& Read(const char* member, std::shared_ptr<platform::outlook::Item>& owner) const;
  std::shared_ptr<platform::outlook::Item> item_;
  std::string name_;  // as the item spells it
  // Looked at first: the property is found again without a search unless
  // properties were removed before it since.
  mutable size_t place_;
};

// The index of the property named `name` (ignoring case), or -1.
int FindUserProperty(const std::vector<UserPropertyRecord>& properties, const std::string& name);

}  // namespace platform::outlook
