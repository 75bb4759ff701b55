// A fresh profile in a temporary system root, a pinned US English locale, the
// manual clock at Monday 5 January 2009 08:00 UTC and an empty event queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/locale/automation_date.h"
#include "platform/locale/locale.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"

namespace platform::outlook::testing {

using platform::locale::Date;
using platform::locale::FromParts;

class OutlookTest : public ::testing::Test {
 protected:
  OutlookTest();
  ~OutlookTest() override;

  // Drops every reference to the session and opens the profile again.
  void Reopen();

  // A stored appointment in the Calendar.
  std::shared_ptr<AppointmentItem> Appointment(const std::string& subject, Date start, long minutes);

  std::string root_;
  platform::locale::ScopedLocale locale_{platform::locale::UsEnglish()};
  std::shared_ptr<Application> app_;
  std::shared_ptr<NameSpace> ns_;
  std::shared_ptr<MAPIFolder> calendar_;
};

}  // namespace platform::outlook::testing
