/*
 * Gives each test a fresh store: the constructor makes a temporary system root, pins time zone and
 * clock, clears pending events, then opens the Test profile and its Calendar. The destructor and
 * Reopen release calendar, namespace and application in that order before clearing events.
 * Appointment saves a new Calendar item.
 */
#include "tests/platform_outlook/outlook_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/events/event_queue.h"
#include "platform/win/clock.h"

namespace platform::outlook::testing {

OutlookTest::OutlookTest() {
  char pattern[] = "/tmp/outlook_test_XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  root_ = mkdtemp(pattern);
  setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
  setenv("TZ", "UTC", 1);
  // tzset makes the C library reread TZ after setenv.
  tzset();
  platform::win::clock::UseManual(1231142400LL * 1000000);  // 2009-01-05 08:00 UTC
  platform::events::Clear();
  app_ = Application::Open("Test");
  ns_ = app_->GetNamespace("MAPI");
  calendar_ = ns_->GetDefaultFolder(9);
}

OutlookTest::~OutlookTest() {
  calendar_.reset();
  ns_.reset();
  app_.reset();
  platform::events::Clear();
  std::filesystem::remove_all(root_);
}

void OutlookTest::Reopen() {
  calendar_.reset();
  ns_.reset();
  app_.reset();
  platform::events::Clear();
  app_ = Application::Open("Test");
  ns_ = app_->GetNamespace("MAPI");
  calendar_ = ns_->GetDefaultFolder(9);
}

std::shared_ptr<AppointmentItem> OutlookTest::Appointment(const std::string& subject, Date start, long minutes) {
  auto item = AsAppointmentItem(calendar_->Items()->Add());
  item->SetSubject(subject);
  item->SetStart(start);
  item->SetDuration(minutes);
  item->Save();
  return item;
}

}  // namespace platform::outlook::testing
