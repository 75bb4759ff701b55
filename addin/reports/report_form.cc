/*
 * Runs the report settings dialog. The constructor lays out and wires the controls. Initialise
 * fills the date selectors, pictures, weekday list and both report-type lists once. ShowMe loads
 * the stored settings into the controls at each showing, so Initialise must come first. OK
 * validates the dates, the weekday and any changed address, then writes every setting while
 * recording each registry write, so that a save told failed can be undone. Cancel and the close
 * box undo such a pending save through PutBackUnsaved and only hide the dialog; a one-off report
 * is made from the accepted values after the dialog hides.
 */
#include "addin/reports/report_form.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/registry_write_journal.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/core/whole_number.h"
#include "platform/locale/automation_date.h"
#include "platform/locale/date_format.h"
#include "platform/office/picture.h"
#include "platform/ui/message_box.h"

namespace {

// Context name given to every guarded step of this form.
constexpr const char* kContext = "ReportForm";
// Registry value that holds the single-report type as a decimal number.
constexpr const char* kReportTypeValue = "Report Type";
// Value from GetWeekdayIndex that is taken to mean no weekday.
constexpr int kNoWeekday = 8;
constexpr char kNotSaved[] = "The report settings could not be saved.";
constexpr char kNotPutBack[] =
    "The report settings could not be put back as they were. Press Cancel to try again, or OK to save the "
    "settings shown.";

// Moves a newly added control into place and hands it back, so adding and placing fit in one
// expression.
template <typename T>
std::shared_ptr<T> Place(std::shared_ptr<T> control, int left, int top, int width, int height) {
  control->Move(left, top, width, height);
  return control;
}

}  // namespace

// Lays out every control at fixed positions and sizes; the helper lambdas add, place and caption a
// control in one call.
ReportForm::ReportForm() : Form("ReportForm") {
  using namespace platform::ui;
  SetCaption("Create Reports");
  SetSize(7260, 5790);
  const auto label = [&](const char* name, int l, int t, int w, int h, const char* caption) {
    auto control = Place(Add<Label>(name), l, t, w, h);
    control->SetCaption(caption);
    return control;
  };
  const auto line = [&](const char* name, int x1, int y1, int x2, int y2) {
    auto control = Add<Line>(name);
    control->SetEnds(x1, y1, x2, y2);
    return control;
  };
  const auto combo = [&](const char* name, int l, int t, int w, int h) {
    return Place(Add<ComboBox>(name), l, t, w, h);
  };
  const auto check = [&](const char* name, int l, int t, int w, int h, const char* caption) {
    auto control = Place(Add<CheckBox>(name), l, t, w, h);
    control->SetCaption(caption);
    return control;
  };
  Label6 = label("Label6", 120, 120, 1095, 255, "Single Report");
  Line4 = line("Line4", 1200, 240, 6960, 240);
  Image2 = Place(Add<Image>("Image2"), 360, 720, 405, 420);
  Label5 = label("Label5", 1200, 480, 1215, 255, "&Report by:");
  SingleReportTypeCombo = combo("SingleReportTypeCombo", 2400, 480, 1935, 315);
  Fr = label("Fr", 1200, 840, 495, 255, "&From:");
  DayComboFrom = combo("DayComboFrom", 2400, 840, 735, 315);
  MonthComboFrom = combo("MonthComboFrom", 3240, 840, 1095, 315);
  YearComboFrom = combo("YearComboFrom", 4440, 840, 975, 315);
  Label1 = label("Label1", 1200, 1200, 375, 375, "&To:");
  DayComboTo = combo("DayComboTo", 2400, 1200, 735, 315);
  MonthComboTo = combo("MonthComboTo", 3240, 1200, 1095, 315);
  YearComboTo = combo("YearComboTo", 4440, 1200, 975, 315);
  Label2 = label("Label2", 120, 1680, 1695, 255, "Settings for all Reports");
  Line5 = line("Line5", 1800, 1800, 6960, 1800);
  Image3 = Place(Add<Image>("Image3"), 360, 2160, 480, 480);
  HTMLOption = check("HTMLOption", 1200, 2040, 3615, 375, "Use &HTML for reports (rather than plain text)");
  // Starts ticked; ShowMe sets it from the stored settings.
  HTMLOption->SetValue(CheckBox::kChecked);
  WorkDayOnly = check("WorkDayOnly", 1200, 2400, 4815, 255,
                      "Only include activities in your calendar &work days in reports");
  WorkDayOnly->SetToolTipText("These are your normal work hours, as set up in your appointment calendar");
  includealldaycheck = check("includealldaycheck", 1200, 2640, 3375, 375, "Include all day meetings in reports");
  Label4 = label("Label4", 120, 3120, 1575, 255, "Scheduled Reports");
  Line1 = line("Line1", 120, 3240, 5760, 3240);
  Image4 = Place(Add<Image>("Image4"), 5880, 3000, 1185, 480);
  Image1 = Place(Add<Image>("Image1"), 360, 3840, 405, 420);
  Label3 = label("Label3", 1200, 3600, 1695, 255, "Re&port by:");
  ReportTypeCombo = combo("ReportTypeCombo", 2400, 3600, 1935, 315);
  DailyCheck = check("DailyCheck", 1200, 3840, 855, 495, "&Daily");
  Label7 = label("Label7", 2040, 3960, 255, 375, "to:");
  DailyEmail = Place(Add<TextBox>("DailyEmail"), 2400, 3960, 1935, 285);
  // Hint text that ShowMe replaces when an address is stored.
  DailyEmail->SetText("Enter email address");
  WeeklyCheck = check("WeeklyCheck", 1200, 4200, 1095, 495, "Wee&kly on");
  dayofweekcombo = combo("dayofweekcombo", 2400, 4320, 1935, 315);
  dayofweekcombo->SetToolTipText("Report will be for preceding 7 days.");
  Label10 = label("Label10", 4440, 4320, 255, 375, "to:");
  WeeklyEmail = Place(Add<TextBox>("WeeklyEmail"), 4920, 4320, 1935, 315);
  WeeklyEmail->SetText("Enter email address");
  OneOffCheck = check("OneOffCheck", 360, 5040, 2535, 375, "&Generate report now");
  Command1 = Place(Add<CommandButton>("Command1"), 4080, 5040, 1215, 375);
  Command1->SetCaption("OK");
  Command2 = Place(Add<CommandButton>("Command2"), 5640, 5040, 1215, 375);
  Command2->SetCaption("Cancel");
  // Both buttons reach their handlers through AsHostCall on the hub; the subscriptions are kept in
  // members.
  ok_click_ = Command1->Click.Subscribe([this] { AsHostCall(mMain, [this] { Command1_Click(); }); });
  cancel_click_ = Command2->Click.Subscribe([this] { AsHostCall(mMain, [this] { Command2_Click(); }); });
  // The close box hides the dialog as Cancel does: its lists are filled
  // only once and must be there at the next showing.
  close_box_ = QueryUnload.Subscribe([this](bool& cancel, platform::ui::UnloadMode mode) {
    // Only the close box is turned into Cancel; an unload of any other kind goes ahead.
    if (mode != platform::ui::UnloadMode::kFormControlMenu) return;
    cancel = true;
    AsHostCall(mMain, [this] { Command2_Click(); });
  });
}

// Sets the hub and the log that every later handler uses, then fills the lists.
void ReportForm::Initialise(ReportHub* main, LogSink* log) {
  mStepLabel = "Start";
  mMain = main;
  mDebugLog = log;
  GuardedSteps steps(mDebugLog, kContext, "Error RepForm Init ", ":", mStepLabel);
  steps.Trace("ReportForm Init");
  TallyvaneUtils* utils = nullptr;
  // If the utilities are missing, utils stays null and each following step fails on its own
  // through Required.
  steps.Run([&] { utils = &Required(Required(mMain).Utils()); });
  steps.Run([&] { Required(utils).DateSelectorInit(*YearComboFrom, *MonthComboFrom, *DayComboFrom); });
  steps.Run([&] { Required(utils).DateSelectorInit(*YearComboTo, *MonthComboTo, *DayComboTo); });
  // The pictures come with the installation; a missing or broken one
  // leaves its place empty.
  steps.SetLabel("pictures");
  for (const auto& [image, file] : {std::pair{Image2, "ReportSingleImage.bmp"},
                                    std::pair{Image3, "ReportSettingsImage.bmp"},
                                    std::pair{Image4, "ReportScheduleBanner.bmp"},
                                    std::pair{Image1, "ReportScheduleImage.bmp"}}) {
    // Captured by name: not every compiler captures a structured binding.
    steps.Run([&, image = image, file = file] {
      image->SetPicture(platform::office::LoadPicture(Required(utils).GetPathToInstallFile(file)));
    });
  }
  // The label ShowMe's error lines end with, as it sets none of its own.
  steps.SetLabel("weekdaysel");
  steps.Run([&] { Required(utils).WeekdaySelectorInit(*dayofweekcombo); });
  steps.Run([&] {
    const TallyvaneStrings& strings = Required(mMain->Strings());
    // Both type boxes get the same three texts, the ones that TypeText and TypeOfText map to and
    // from.
    for (auto& box : {ReportTypeCombo, SingleReportTypeCombo}) {
      box->AddItem(strings.mReportProject);
      box->AddItem(strings.mReportApplication);
      box->AddItem(strings.mReportDateTime);
    }
  });
}

// Project and date types have texts of their own; every other value shows the application text.
std::string ReportForm::TypeText(int32_t type) const {
  const TallyvaneStrings& strings = Required(Required(mMain).Strings());
  if (type == kReportByProject) return strings.mReportProject;
  if (type == kReportByDate) return strings.mReportDateTime;
  return strings.mReportApplication;
}

// Matches by substring, testing the application text first and then the project text. Any other
// text, empty included, counts as a date report.
int32_t ReportForm::TypeOfText(const std::string& text) const {
  const TallyvaneStrings& strings = Required(Required(mMain).Strings());
  if (text.find(strings.mReportApplication) != std::string::npos) return kReportByApplication;
  if (text.find(strings.mReportProject) != std::string::npos) return kReportByProject;
  return kReportByDate;
}

// On each showing, resets both date selectors to today and ticks the one-off box, then loads the
// schedule, flags and types from the report service.
void ReportForm::ShowMe() {
  GuardedSteps steps(mDebugLog, kContext, "Error ShowMe ", ":", mStepLabel);
  steps.Trace("ReportForm ShowMe ");
  // Nothing is shown once the hub is gone or has ended.
  if (mMain == nullptr || mMain->Terminated()) return;
  TallyvaneUtils* utils = nullptr;
  steps.Run([&] { utils = &Required(mMain->Utils()); });
  steps.Run([&] { Required(utils).DateSelectorToday(*YearComboFrom, *MonthComboFrom, *DayComboFrom); });
  steps.Run([&] { Required(utils).DateSelectorToday(*YearComboTo, *MonthComboTo, *DayComboTo); });
  OneOffCheck->SetValue(CheckBox::kChecked);
  const Report* settings = nullptr;
  steps.Run([&] { settings = &mMain->ReportService(); });
  if (settings == nullptr) return;
  DailyCheck->SetValue(settings->mSendDaily ? CheckBox::kChecked : CheckBox::kUnchecked);
  WeeklyCheck->SetValue(settings->mSendWeekly ? CheckBox::kChecked : CheckBox::kUnchecked);
  steps.Run([&] {
    // A stored day outside 1..7 fails this step and leaves the weekday box as it was.
    if (settings->mSendWeeklyDay < 1 || settings->mSendWeeklyDay > 7) throw step_error::InvalidArgument("Invalid procedure call or argument");
    dayofweekcombo->SetText(platform::locale::WeekdayName(settings->mSendWeeklyDay, false));
  });
  if (!settings->mSendWeeklyTo.empty()) WeeklyEmail->SetText(settings->mSendWeeklyTo);
  if (!settings->mSendDailyTo.empty()) DailyEmail->SetText(settings->mSendDailyTo);
  // Kept so that a later check can tell whether the user changed the address shown.
  shown_weekly_address_ = settings->mSendWeeklyTo;
  shown_daily_address_ = settings->mSendDailyTo;
  int32_t single_type = 0;
  std::string stored_type;
  steps.Run([&] {
    // Nothing stored before the first OK: no grouping chosen yet, no failure.
    stored_type = RegistryDataText(Required(utils).GetRegistryValue(kReportTypeValue));
    // With nothing stored the type stays 0.
    if (!stored_type.empty()) single_type = WholeNumber(stored_type);
  });
  steps.Run([&] { SingleReportTypeCombo->SetText(TypeText(single_type)); });
  steps.Run([&] { ReportTypeCombo->SetText(TypeText(settings->mScheduledReportType)); });
  const auto tick = [](CheckBox& box, bool on) { box.SetValue(on ? CheckBox::kChecked : CheckBox::kUnchecked); };
  tick(*WorkDayOnly, settings->mWorkWeekOnly);
  tick(*HTMLOption, settings->mHTMLEmail);
  tick(*includealldaycheck, settings->mIncludeAllDayMeetings);
  // While the security guard is in force, the address boxes and their labels are hidden.
  if (mMain->mSecurityPopups) {
    using platform::ui::Control;
    for (Control* control : std::initializer_list<Control*>{Label7.get(), Label10.get(), DailyEmail.get(), WeeklyEmail.get()}) {
      control->SetVisible(false);
    }
  }
  Show();
}

void ReportForm::Command1_Click() { AcceptReportForm(); }

// A stored address shown unchanged is not validated; an edited one, or one typed where none was
// stored, is.
bool ReportForm::AddressToCheck(const TextBox& box, const std::string& shown) const {
  // While the security guard is in force the boxes are hidden. An
  // administrator may store several addresses, which the reports go to;
  // refused here, they would block every other report setting.
  return !mMain->mSecurityPopups && (shown.empty() || box.Text() != shown);
}

// A failed put-back keeps the dialog open so Cancel can be pressed again.
void ReportForm::Command2_Click() {
  if (!PutBackUnsaved()) {
    platform::ui::MsgBox(kNotPutBack);
    return;
  }
  Hide();
}

// Same put-back with the result ignored, for a caller that only needs it tried.
void ReportForm::PutBackUnsavedSettings() { PutBackUnsaved(); }

// Returns true when nothing is pending or the hub is gone, or once the recorded registry writes
// are undone. In that last case the report service's settings are put back too and the pending
// flag is cleared.
bool ReportForm::PutBackUnsaved() {
  if (!settings_unsaved_ || mMain == nullptr || mMain->Terminated()) return true;
  GuardedSteps steps(mDebugLog, kContext, "Error PutBackSettings ", ":", mStepLabel);
  bool put_back = false;
  steps.Run([&] { put_back = Required(mMain->Utils()).PutBackRegistryWrites(unsaved_writes_); });
  if (!put_back) {
    // Part of the save stays stored, and in force with the rest of the
    // edit, until a put-back or an OK goes through.
    steps.Trace("settings not put back: the registry refused them");
    return false;
  }
  // Cleared before the service put-back, so a failure there does not leave the registry put-back
  // pending.
  settings_unsaved_ = false;
  steps.Run([&] { mMain->ReportService().PutBackSettings(); });
  steps.Trace("settings put back as they were before the save that failed");
  return true;
}

// Validates, saves, then hides the dialog and may make a report; each validation failure shows a
// message and returns with the dialog still open.
void ReportForm::AcceptReportForm() {
  GuardedSteps steps(mDebugLog, kContext, "Error AcceptReportForm ", ":", mStepLabel);
  if (mMain == nullptr || mMain->Terminated()) return;
  ReportHub& hub = *mMain;
  TallyvaneUtils* utils = nullptr;
  TallyvaneStrings* strings = nullptr;
  Report* report = nullptr;
  const bool ready = steps.Run([&] {
    utils = &Required(hub.Utils());
    strings = &Required(hub.Strings());
    report = &hub.ReportService();
  });
  // Without the hub's services nothing is validated or saved.
  if (!ready) return;
  const auto ticked = [](const CheckBox& box) { return box.Value() == CheckBox::kChecked; };
  platform::locale::Date from = 0, to = 0;
  steps.Run([&] {
    from = utils->DateSelectorGet(*YearComboFrom, *MonthComboFrom, *DayComboFrom);
    to = utils->DateSelectorGet(*YearComboTo, *MonthComboTo, *DayComboTo);
  });
  // A date left at 0, by the selector or by a failed step, is refused.
  if (from == 0 || to == 0) {
    platform::ui::MsgBox(strings->mReportDateInvalid);
    return;
  }
  // Refused when the end date lies before the start date.
  if (platform::locale::DiffDays(from, to) < 0) {
    platform::ui::MsgBox(strings->mReportDateInversion);
    return;
  }
  const bool one_off = ticked(*OneOffCheck);
  // A one-off report is not started while another long run is under way; nothing is saved and no
  // message is shown.
  if (one_off && hub.mLongRun != LongRun::kNone) {
    steps.Trace("OK held: an import or a report is under way; the dialog stays open");
    return;
  }
  const bool weekly = ticked(*WeeklyCheck);
  int32_t weekday = 1;
  if (weekly) {
    steps.Run([&] { weekday = utils->GetWeekdayIndex(dayofweekcombo->Text()); });
    if (weekday == kNoWeekday) {
      platform::ui::MsgBox(strings->mReportWeekdayInvalid);
      return;
    }
  }
  // The snapshot is taken, and the write record emptied, only when no failed save is pending.
  // After a failed save it therefore still holds the settings from before that save.
  if (!settings_unsaved_) {
    report->KeepSettings();
    unsaved_writes_.Forget();
  }
  // Every setting is written whatever the ones before it gave, each write
  // noted so that a save told failed can be undone.
  bool stored = true;
  // Each write runs even after an earlier one failed, and the recording scope notes its registry
  // writes in unsaved_writes_.
  const auto store = [&](const auto& write) {
    RegistryWritesRecorded recorded(*utils, unsaved_writes_);
    bool done = false;
    steps.Run([&] { done = write(); });
    stored = stored && done;
  };
  if (ticked(*DailyCheck)) {
    // The daily address is checked before any setting is written.
    if (AddressToCheck(*DailyEmail, shown_daily_address_) && !utils->IsValidEmail(DailyEmail->Text())) {
      platform::ui::MsgBox(strings->mErrorInvalidEmail);
      return;
    }
    store([&] { return report->DailyReportSettings(true, DailyEmail->Text()); });
  } else {
    store([&] { return report->DailyReportSettings(false, ""); });
  }
  if (weekly) {
    if (AddressToCheck(*WeeklyEmail, shown_weekly_address_) && !utils->IsValidEmail(WeeklyEmail->Text())) {
      platform::ui::MsgBox(strings->mErrorInvalidEmail);
      return;
    }
    store([&] { return report->WeeklyReportSettings(true, WeeklyEmail->Text(), weekday); });
  } else {
    store([&] { return report->WeeklyReportSettings(false, "", 1); });
  }
  // The type is read from the combo's text, not from its index.
  const int32_t single_type = TypeOfText(SingleReportTypeCombo->Text());
  const bool html = ticked(*HTMLOption), work_days = ticked(*WorkDayOnly), all_day = ticked(*includealldaycheck);
  store([&] { return report->SetReportFlags(work_days, html, all_day); });
  store([&] { return utils->SetRegistryValue(kReportTypeValue, std::to_string(single_type)); });
  store([&] { return report->SetSchedReportType(TypeOfText(ReportTypeCombo->Text())); });
  // The pending flag stays set after a failed save, so Cancel or the next OK can undo or redo it;
  // a good save forgets the recorded writes.
  settings_unsaved_ = !stored;
  if (stored) unsaved_writes_.Forget();
  if (!stored) {
    // An OK that only saves leaves the dialog open on the edits for another
    // try, in force meanwhile. A report asked for is still made from them,
    // and the dialog closes: as the message says, nothing of the edit stays.
    platform::ui::MsgBox(kNotSaved);
    if (!one_off) return;
    if (!PutBackUnsaved()) {
      platform::ui::MsgBox(kNotPutBack);
      return;
    }
  }
  // Hidden, not unloaded, so the filled lists stay for the next showing.
  Hide();
  if (!one_off) return;
  // GoToTasklog runs before the report is made; each call is its own step, so a failure of the
  // first does not stop the report.
  steps.Run([&] { hub.GoToTasklog(false); });
  steps.Run([&] { hub.CreateReport(from, to, single_type, true, true, html, work_days, "", all_day); });
}
