// The problem-report dialog and the about box.
#include "addin/explorer/about_box_form.h"
#include "addin/explorer/diags_form.h"
#include "platform/locale/clock_dates.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

// The fixed consent text the report body ends with, after the version line and a blank line.
const char kNotice[] =
    "To help diagnose your problem, we have attached the information about your activities that Tallyvane uses to "
    "build the activity calendar. This information may include email subjects and addresses. We will use the "
    "information we have collected solely to diagnose your problem, we will treat the information with complete "
    "confidentiality and never pass it to anyone else, and we will destroy it once we have resolved your problem. "
    "If this is OK, hit 'Send'.";

class DialogsTest : public WindowsTest {
 protected:
  // Each call makes a fresh dialog bound to the fixture's hub and shows it, so every case starts
  // from the dialog's defaults.
  std::shared_ptr<DiagsForm> NewReport() {
    auto form = std::make_shared<DiagsForm>();
    form->Initialise(hub_.get());
    form->Show();
    return form;
  }
};

// The day combo starts at "5". Picking "12" reports January 12, 2009, with day, expected text,
// actual text and version on CRLF lines. OK then unloads the form.
TEST_F(DialogsTest, OkHandsTheReportAndTheChosenDayToTheHub) {
  auto form = NewReport();
  EXPECT_EQ(form->DayComboFrom->Text(), "5");
  form->ExpectedText->UserType("see my activities");
  form->DayComboFrom->UserPick("12");
  form->OK->UserClick();
  ASSERT_EQ(hub_->problems.size(), 1u);
  EXPECT_EQ(hub_->problems[0].day, platform::locale::FromParts(2009, 1, 12));
  EXPECT_EQ(hub_->problems[0].body, std::string("Day: Monday, January 12, 2009\r\nExpected: see my activities\r\n"
                                                "Actual: \r\nVersion: 2.1\r\n\r\n") +
                                        kNotice);
  EXPECT_FALSE(form->Loaded());
}

// Three separate dialogs, one per way of closing, and none may leave a problem with the hub.
TEST_F(DialogsTest, CancelEscapeAndTheCloseBoxSendNothing) {
  NewReport()->Cancel->UserClick();
  NewReport()->UserPressEscape();
  NewReport()->UserClose();
  EXPECT_TRUE(hub_->problems.empty());
}

// Once unloaded, as the hub's shut-down does, a dialog reports nothing even when shown again and
// OK is clicked.
TEST_F(DialogsTest, ADialogUnloadedByTheHubReportsNothing) {
  auto form = NewReport();
  form->Unload();  // the hub's shut-down
  form->Show();
  form->OK->UserClick();
  EXPECT_TRUE(hub_->problems.empty());
}

// The caption reads name then version. Enter and Escape only hide the box, which stays loaded so
// ShowMe can show it again.
TEST_F(DialogsTest, AboutBoxShowsNameAndVersionAndEnterOrEscHideIt) {
  AboutBoxForm about;
  about.ShowMe("2.1", "Tallyvane");
  EXPECT_EQ(about.About->Caption(), "Tallyvane 2.1");
  EXPECT_EQ(about.Caption(), "About");
  about.UserPressEnter();
  EXPECT_FALSE(about.Visible());
  about.ShowMe("2.1", "Tallyvane");
  about.UserPressEscape();
  EXPECT_FALSE(about.Visible());
  EXPECT_TRUE(about.Loaded());
}

}  // namespace
