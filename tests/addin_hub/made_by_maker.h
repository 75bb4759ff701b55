// An object made the way the add-in makes it: through its folder's maker
// function, then seen as its concrete class for what the test drives and
// looks at beyond the service's interface.
#pragma once

#include <memory>
#include <stdexcept>

#include "addin/hub/service_makers.h"

template <typename Concrete, typename Service>
std::shared_ptr<Concrete> MadeByMaker(void (*add_makers)(ServiceMakers&), Maker<Service> ServiceMakers::*maker) {
  ServiceMakers makers;
  add_makers(makers);
  if (!(makers.*maker)) throw std::logic_error("the folder has no maker for this object");
  auto made = std::dynamic_pointer_cast<Concrete>((makers.*maker)());
  if (made == nullptr) throw std::logic_error("the maker makes another class");
  return made;
}
