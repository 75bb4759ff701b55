/*
 * Tests the report dialog made by the reports maker and bound to the fixture's hub and log, with
 * one 30-minute Acme activity on the fixture's today. The tests cover what a first showing puts in
 * the controls and where the dialog's pictures come from. They also check that only real failures
 * write error lines, and that OK (Command1) checks its input in order and stores settings only
 * when accepted. The last tests check that OK makes a report and that it is held while an import
 * runs.
 */
#include "addin/reports/report_form.h"

#include <gtest/gtest.h>

#include "tests/addin_reports/report_fixture.h"

namespace {

using platform::locale::FromParts;
using platform::ui::CheckBox;

// Now is Monday 5 January 2009.
class ReportFormTest : public ReportTest {
 protected:
  ReportFormTest() {
    // Initialise must run before any ShowMe. The activity gives each generated report a figure to
    // show.
    form_.Initialise(&hub_, &hub_.log);
    Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme");
  }
  // Values that were never stored come back as "", which the OK cases expect whenever a case is
  // refused.
  std::string Stored(const std::string& name) { return RegistryDataText(hub_.utils.GetRegistryValue(name)); }
  static void Tick(CheckBox& box, bool on) { box.SetValue(on ? CheckBox::kChecked : CheckBox::kUnchecked); }
  // Only the prompts are kept, in the order shown. ResetMessageBoxes empties the list, so each
  // case sees only its own boxes.
  std::vector<std::string> Boxes() {
    std::vector<std::string> prompts;
    for (const auto& box : platform::ui::MessageBoxes()) prompts.push_back(box.prompt);
    return prompts;
  }

  // Members are set up in the order they are declared, so made_form_ must come before form_.
  // Otherwise form_ would bind to an empty pointer before the constructor body runs.
  std::shared_ptr<ReportForm> made_form_ = MadeByMaker<ReportForm>(AddReportsMakers, &ServiceMakers::report_form);
  ReportForm& form_ = *made_form_;
};

TEST_F(ReportFormTest, FirstShowingOnAnEmptyRegistry) {
  form_.ShowMe();
  EXPECT_TRUE(form_.Visible());
  EXPECT_EQ(form_.SingleReportTypeCombo->Text(), "Application");
  EXPECT_EQ(form_.ReportTypeCombo->Text(), "Application");
  EXPECT_EQ(form_.dayofweekcombo->Text(), "Sunday");
  EXPECT_EQ(form_.HTMLOption->Value(), CheckBox::kChecked);
  EXPECT_EQ(form_.includealldaycheck->Value(), CheckBox::kChecked);
  EXPECT_EQ(form_.WorkDayOnly->Value(), CheckBox::kUnchecked);
  EXPECT_EQ(form_.OneOffCheck->Value(), CheckBox::kChecked);
  // The From date, read from its three combos, is the fixture's today.
  EXPECT_EQ(form_.DayComboFrom->Text() + " " + form_.MonthComboFrom->Text() + " " + form_.YearComboFrom->Text(),
            "5 Jan 2009");
  // Three report types, a count the later tests check again after repeated showings.
  EXPECT_EQ(form_.ReportTypeCombo->ListCount(), 3);
}

// The four pictures come from the installation; one missing there leaves
// its place empty and the rest of the dialog as it is.
TEST_F(ReportFormTest, PicturesComeFromTheInstallation) {
  // Gives "WxH" from the loaded picture, or "none" when the control holds no picture.
  const auto size = [](const ReportForm::Control<platform::ui::Image>& image) {
    const auto& picture = image->Picture();
    return picture ? std::to_string(picture->Width()) + "x" + std::to_string(picture->Height()) : "none";
  };
  EXPECT_EQ(size(form_.Image2) + " " + size(form_.Image3) + " " + size(form_.Image4) + " " + size(form_.Image1),
            "27x28 32x32 79x32 27x28");

  // Only three bitmaps are copied into the new installation folder, so one picture has no file
  // there.
  const std::filesystem::path install = std::filesystem::path(Temp()) / "install";
  std::filesystem::create_directories(install);
  for (const char* name : {"ReportSingleImage.bmp", "ReportSettingsImage.bmp", "ReportScheduleImage.bmp"}) {
    std::filesystem::copy_file(std::filesystem::path(TV_SOURCE_DIR) / "resources" / name, install / name);
  }
  InstallTemplatesFrom(install.string());
  // A new form, made and initialised after InstallTemplatesFrom, so it reads its pictures from the
  // new folder. The fixture's form_ was built earlier.
  auto made_form = MadeByMaker<ReportForm>(AddReportsMakers, &ServiceMakers::report_form);
  ReportForm& form = *made_form;
  form.Initialise(&hub_, &hub_.log);
  // The missing picture leaves Image4 empty, while Image1 and the combo's entries stay as before.
  EXPECT_EQ(size(form.Image4), "none");
  EXPECT_EQ(size(form.Image1), "27x28");
  EXPECT_EQ(form.ReportTypeCombo->ListCount(), 3);
}

// A value not stored yet is its default, not a failure; a garbled one
// still writes its error line, with the label ShowMe's lines end with.
TEST_F(ReportFormTest, OnlyRealFailuresWriteErrorLines) {
  const struct {
    const char* name;
    const char* stored;  // "Scheduled Report Type" and "Report Type"; "" = absent
    std::vector<std::string> errors;
  } cases[] = {
      {"nothing stored yet", "", {}},
      {"numbers", "4", {}},
      {"garbled", "x", {"TLReport Initialize Type mismatch:", "ReportForm Error ShowMe Type mismatch:weekdaysel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* value : {"Scheduled Report Type", "Report Type"}) {
      // An empty stored value means the value is deleted, so the case sees it absent rather than
      // empty.
      if (*c.stored) hub_.utils.SetRegistryValue(value, c.stored);
      else hub_.utils.DeleteRegistryValue(value);
    }
    // Only this case's log lines are counted.
    hub_.log.lines.clear();
    // The report reads the stored types again, and ShowMe then reads them too, so each case checks
    // both places.
    report_.Initialize(&hub_, hub_.app, &hub_.log);
    form_.ShowMe();
    std::vector<std::string> errors;
    for (const auto& line : hub_.log.lines) {
      // The report object's label is shared by all its operations.
      if (line.find("Type mismatch") != std::string::npos) {
        // TLReport lines are cut after the first colon, so the expectation holds whatever follows
        // the label.
        errors.push_back(line.starts_with("TLReport") ? line.substr(0, line.find(':') + 1) : line);
      }
    }
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(ReportFormTest, OkChecksItsInputBeforeStoringAnything) {
  const struct {
    const char* name;
    const char* from_day;  // the To day is the 5th
    bool daily;
    const char* daily_email;
    bool weekly;
    const char* weekly_email;
    const char* weekday;
    bool guard;
    const char* message;  // null: accepted
    const char* stored_daily;
    const char* stored_weekly;
  } cases[] = {
      {"inverted dates", "6", false, "", false, "", "Monday", false,
       "The end date you entered occurs before the start date.", "", ""},
      {"no such date", "31x", false, "", false, "", "Monday", false, "The date you entered does not exist.", "", ""},
      {"placeholder address", "5", true, "Enter email address", false, "", "Monday", false,
       "Invalid single email address", "", ""},
      {"two addresses", "5", true, "a@b.org;c@d.org", false, "", "Monday", false, "Invalid single email address", "",
       ""},
      {"daily valid, weekly invalid", "5", true, "me@example.org", true, "nobody", "Monday", false,
       "Invalid single email address", "me@example.org", ""},
      {"no weekday", "5", false, "", true, "me@example.org", "Someday", false,
       "Please choose the day of the week for the weekly report.", "", ""},
      {"guard: addresses unchecked", "5", true, "whatever", false, "", "Monday", true, nullptr, "whatever", ""},
      {"accepted", "5", true, "me@example.org", true, "you@example.org", "Tuesday", false, nullptr, "me@example.org",
       "you@example.org"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ResetMessageBoxes();
    // Clearing both schedules makes stored_daily and stored_weekly reflect only this case.
    report_.DailyReportSettings(false, "");
    report_.WeeklyReportSettings(false, "", 1);
    // With the guard set, the addresses are not checked, so "whatever" is accepted and stored.
    hub_.mSecurityPopups = c.guard;
    form_.ShowMe();
    // OneOff unticked means an accepted OK stores settings and makes no report, which the empty
    // mail log at the end confirms.
    Tick(*form_.OneOffCheck, false);
    // The To day is 5, so "6" inverts the range and "31x" is not a date.
    form_.DayComboFrom->SetText(c.from_day);
    Tick(*form_.DailyCheck, c.daily);
    form_.DailyEmail->SetText(c.daily_email);
    Tick(*form_.WeeklyCheck, c.weekly);
    form_.WeeklyEmail->SetText(c.weekly_email);
    form_.dayofweekcombo->SetText(c.weekday);
    form_.SingleReportTypeCombo->SetText("project");  // lower case: by date
    form_.Command1->UserClick();
    // At most one box per case: checking stops at the first refusal. A valid daily address is
    // stored even when the weekly one is then refused.
    EXPECT_EQ(Boxes(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    // The dialog stays open exactly when the input was refused.
    EXPECT_EQ(form_.Visible(), c.message != nullptr);
    EXPECT_EQ(Stored("Daily Report Email Address"), c.stored_daily);
    EXPECT_EQ(Stored("Weekly Report Email Address"), c.stored_weekly);
    // Report Type is written only when accepted. The lower-case "project" stores 4, while the
    // picked "Project" in the next test stores 1.
    EXPECT_EQ(Stored("Report Type"), c.message ? "" : "4");
    if (c.message == nullptr && c.weekly) {
      // Tuesday is stored as 3, counting from the default Sunday as 1.
      EXPECT_EQ(Stored("Weekly Report Email Day"), "3");
    }
    // Deleting the value lets the next case's "" expectation hold.
    hub_.utils.DeleteRegistryValue("Report Type");
    form_.Hide();
  }
  EXPECT_TRUE(hub_.app->MailLog().empty());
  // No case reached the work log, accepted ones included.
  EXPECT_EQ(hub_.went_to_log, 0);
}

TEST_F(ReportFormTest, OkWithGenerateMakesTheReportMailAndCloseBoxOnlyHides) {
  form_.ShowMe();
  form_.SingleReportTypeCombo->UserPick("Project");
  form_.Command1->UserClick();
  EXPECT_FALSE(form_.Visible());
  // Generating moves to the log exactly once.
  EXPECT_EQ(hub_.went_to_log, 1);
  ASSERT_EQ(hub_.app->MailLog().size(), 1u);
  EXPECT_EQ(hub_.app->MailLog()[0].subject, "Tallyvane Report (By Project) Monday, January 05, 2009");
  EXPECT_EQ(Stored("Report Type"), "1");

  form_.ShowMe();
  EXPECT_EQ(form_.SingleReportTypeCombo->Text(), "Project");
  form_.UserClose();
  EXPECT_FALSE(form_.Visible());
  // The close box only hides the form: it stays loaded, and ShowMe shows it again with the last
  // pick.
  EXPECT_TRUE(form_.Loaded());
  form_.ShowMe();
  // A second ShowMe must not add the report types again.
  EXPECT_EQ(form_.ReportTypeCombo->ListCount(), 3);
}

TEST_F(ReportFormTest, OkWhileAnImportRunsKeepsTheDialogOpen) {
  // With an import marked as running, OK keeps the dialog open and sends no mail.
  hub_.mLongRun = LongRun::kImport;
  form_.ShowMe();
  form_.Command1->UserClick();
  EXPECT_TRUE(form_.Visible());
  EXPECT_TRUE(hub_.app->MailLog().empty());
}

}  // namespace
