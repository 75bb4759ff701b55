// The item-window bar utilities over windows that hold zero, one or several
// product bars.
#include "addin/explorer/tallyvane_calendar.h"
#include "platform/office/command_bar.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Lists a window's command bars by name, in collection order.
class ToolbarUtilsTest : public WindowsTest {
 protected:
  static Strings BarNames(const std::shared_ptr<platform::outlook::Inspector>& window) {
    Strings names;
    for (const auto& bar : *window->CommandBars()) names.push_back(bar->Name());
    return names;
  }
};

// RemoveMyToolbar removes every bar with the name, even duplicates, and EnableStandardToolBar
// makes "Standard" visible again. Calling ReplaceStandardToolbar twice still leaves one product
// bar, at position 1, with "Standard" hidden.
TEST_F(ToolbarUtilsTest, EveryProductBarGoesAndStandardComesBack) {
  // Bars left by an older build or a crash.
  auto window = Appointment("Dentist", hub_->calendar)->Display();
  window->CommandBars()->Add("Tallyvane");
  window->CommandBars()->Add("Tallyvane");
  window->CommandBars()->Item("Standard")->SetVisible(false);
  hub_->toolbar_utils->RemoveMyToolbar(window, "Tallyvane");
  hub_->toolbar_utils->EnableStandardToolBar(window);
  EXPECT_EQ(BarNames(window), (Strings{"Menu Bar", "Standard"}));
  EXPECT_TRUE(window->CommandBars()->Item("Standard")->Visible());
  hub_->toolbar_utils->RemoveMyToolbar(window, "Tallyvane");  // none left: nothing happens

  auto bar = hub_->toolbar_utils->ReplaceStandardToolbar(window, "Tallyvane");
  ASSERT_NE(bar, nullptr);
  bar = hub_->toolbar_utils->ReplaceStandardToolbar(window, "Tallyvane");
  EXPECT_EQ(BarNames(window), (Strings{"Menu Bar", "Standard", "Tallyvane"}));
  EXPECT_FALSE(window->CommandBars()->Item("Standard")->Visible());
  EXPECT_EQ(bar->Position(), 1);
}

// Only activity windows get the product bar. A mail opened after two activities keeps "Standard",
// visible, and no product bar.
TEST_F(ToolbarUtilsTest, WindowsAfterAnActivityShowStandard) {
  Activity("First", "Acme")->Display();
  auto second = Activity("Second", "Acme")->Display();
  EXPECT_EQ(BarNames(second), (Strings{"Menu Bar", "Standard", "Tallyvane"}));
  auto mail = app_->CreateItem(platform::outlook::kOlMailItem);
  auto mail_window = mail->Display();
  EXPECT_EQ(BarNames(mail_window), (Strings{"Menu Bar", "Standard"}));
  EXPECT_TRUE(mail_window->CommandBars()->Item("Standard")->Visible());
}

// After the first Terminate, a second one writes nothing to the log.
TEST_F(ToolbarUtilsTest, TerminateLetsGoOfTheLog) {
  hub_->toolbar_utils->Terminate();
  hub_->log.lines.clear();
  hub_->toolbar_utils->Terminate();
  EXPECT_TRUE(hub_->log.lines.empty());
}

// Terminate is allowed without Initialize. After Initialize the link holds the default calendar's
// items, but an appointment added there is neither logged nor copied to the work log. Terminate
// clears the items, the namespace and mTallyvaneID, even when the caller set that ID.
TEST_F(ToolbarUtilsTest, CalendarLinkHoldsTheDefaultCalendarAndHandlesNothing) {
  TallyvaneCalendar unused;
  unused.Terminate();  // without Initialize

  TallyvaneCalendar link;
  link.Initialize(hub_.get(), app_, app_->GetNamespace("MAPI"), &hub_->log);
  EXPECT_EQ(link.mTraceInfo, "TLCalendar");
  ASSERT_NE(link.CalendarItems(), nullptr);
  hub_->log.lines.clear();
  Appointment("Lunch", hub_->calendar);
  Pump();
  EXPECT_TRUE(hub_->log.lines.empty());
  EXPECT_EQ(work_log_->Items()->Count(), 0);
  link.mTallyvaneID = "caller's";
  link.Terminate();
  EXPECT_EQ(link.CalendarItems(), nullptr);
  EXPECT_EQ(link.mNamespace, nullptr);
  EXPECT_TRUE(link.mTallyvaneID.empty());
}

}  // namespace
