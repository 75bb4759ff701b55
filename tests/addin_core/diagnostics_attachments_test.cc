/*
 * Tests which files in the data folder AttachDiagsFiles adds to a new mail item for a given day.
 * The fixture opens an application and creates the mail item. On teardown it releases both before
 * clearing the event queue.
 */
#include <gtest/gtest.h>

#include "addin/core/tallyvane_utils.h"
#include "platform/events/event_queue.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/application.h"
#include "platform/outlook/attachments.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/mail_item.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

class DiagnosticsAttachmentsTest : public AddInEnvironment {
 protected:
  DiagnosticsAttachmentsTest() { utils_.Initialize(&hub_.log, &hub_); }
  ~DiagnosticsAttachmentsTest() override {
    // The mail goes first, then the application, and the queued events are cleared only after both
    // are released.
    mail_.reset();
    app_.reset();
    platform::events::Clear();
  }
  FakeHub hub_;
  TallyvaneUtils utils_;
  std::shared_ptr<platform::outlook::Application> app_ = platform::outlook::Application::Open("Test");
  std::shared_ptr<platform::outlook::MailItem> mail_ =
      platform::outlook::AsMailItem(app_->CreateItem(platform::outlook::kOlMailItem));
};

TEST_F(DiagnosticsAttachmentsTest, AttachesTheLogsAndTheDaysFilesThatExist) {
  for (const char* name : {"tracker_slots20090105.out", "WorkLogTrace1.out", "trace2", "MailsnapLog1.out",
                           "tracker_granules20090104.out", "TallyvaneHistory.out"}) {
    WriteFile(DataFile(name), name);
  }
  // For 5 January 2009 only that day's slot file is attached, with the trace and log files. The 4
  // January granules file and TallyvaneHistory.out are left out, and the attachments come in the
  // order checked below.
  utils_.AttachDiagsFiles(*mail_, platform::locale::FromParts(2009, 1, 5, 16, 45, 0), true);
  std::vector<std::string> attached;
  auto attachments = mail_->Attachments();
  for (int i = 1; i <= attachments->Count(); ++i) attached.push_back(attachments->Item(i)->FileName());
  EXPECT_EQ(attached, (std::vector<std::string>{"trace2", "MailsnapLog1.out", "WorkLogTrace1.out",
                                                "tracker_slots20090105.out"}));
  EXPECT_TRUE(hub_.log.lines.empty());
}

}  // namespace
