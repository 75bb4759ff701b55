// The items selected in an explorer, of any kind, as set by the harness.
#pragma once

#include <memory>
#include <vector>

#include "platform/outlook/session_object.h"

namespace platform::outlook {

class Item;

class Selection : public SessionObject {
 public:
  Selection(std::weak_ptr<Session> session, std::vector<std::shared_ptr<platform::outlook::Item>> items)
      : SessionObject(std::move(session), "Selection"), items_(std::move(items)) {}

  int Count();
  std::shared_ptr<platform::outlook::Item> Item(int index);  // from 1

 private:
  std::vector<std::shared_ptr<platform::outlook::Item>> items_;
};

}  // namespace platform::outlook
