// Items with a span of time (appointments, journal entries). Start and End
// are stored to the minute (seconds are dropped) and coupled with Duration:
// setting Start keeps Duration and moves End, setting End recomputes
// Duration, setting Duration moves End. End before Start is accepted and
// gives a negative Duration.
#pragma once

#include "platform/locale/automation_date.h"
#include "platform/outlook/item.h"

namespace platform::outlook {

class TimedItem : public Item {
 public:
  platform::locale::Date Start();
  void SetStart(platform::locale::Date start);
  platform::locale::Date End();
  void SetEnd(platform::locale::Date end);
  long Duration();  // whole minutes
  void SetDuration(long minutes);
  std::string Companies();
  void SetCompanies(const std::string& companies);

 protected:
  using Item::Item;
};

}  // namespace platform::outlook
