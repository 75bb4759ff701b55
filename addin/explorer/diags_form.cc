/*
 * Builds the problem-report dialog's controls in its constructor, fills the date boxes with today
 * once Initialise has the hub, and on OK turns the chosen day and the two text boxes into a report
 * body for the hub. Each button click goes through Enter, which runs the handler inside one
 * HostCall once Initialise has stored the hub's call counter. mMain is cleared when the form
 * unloads, so an OK after that only hides and unloads. Every handler runs its steps under
 * GuardedSteps, so a failing step is logged and the next one still runs.
 */
#include "addin/explorer/diags_form.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/hub/windows_service.h"
#include "platform/locale/date_format.h"

using platform::ui::CommandButton;
using platform::ui::ComboBox;
using platform::ui::Label;
using platform::ui::Line;
using platform::ui::TextBox;

namespace {

constexpr char kContext[] = "DiagsForm";

// GetBody appends this text at the end of the report body, after a blank line.
constexpr char kNotice[] =
    "To help diagnose your problem, we have attached the information about your activities that Tallyvane uses "
    "to build the activity calendar. "
    "This information may include email subjects and addresses. We will use the information we have collected "
    "solely "
    "to diagnose your problem, we will treat the information with complete confidentiality and never pass it to "
    "anyone else, and we will destroy it "
    "once we have resolved your problem. If this is OK, hit 'Send'.";

// Shown on the form itself, as the caption of Label3 under the "Information" heading.
constexpr char kConsent[] =
    "To diagnose your problem, we need to collect information including email subjects and recipients.  This "
    "information will be never be passed to anyone else and we will destroy it once your problem is diagnosed. "
    "If you are happy for us to collect these diagnostics, select OK.";

}  // namespace

DiagsForm::DiagsForm() : Form("DiagsForm") {
  SetCaption("Reporting a Problem");
  SetSize(6885, 5190);
  // A label given no size passes 0 width and 0 height to Move, as the headings Label1, Label2 and
  // Label8 do.
  auto label = [&](const char* name, const char* caption, int left, int top, int width = 0, int height = 0) {
    auto control = Add<Label>(name);
    control->Move(left, top, width, height);
    control->SetCaption(caption);
  };
  auto line = [&](const char* name, int x1, int y1, int x2, int y2) { Add<Line>(name)->SetEnds(x1, y1, x2, y2); };
  label("Label1", "Date", 120, 120);
  line("Line2", 720, 240, 6600, 240);
  label("Label6", "&When did the problem occur?", 720, 510, 2295, 255);
  DayComboFrom = Add<ComboBox>("DayComboFrom");
  DayComboFrom->Move(3480, 480, 855, 315);
  MonthComboFrom = Add<ComboBox>("MonthComboFrom");
  MonthComboFrom->Move(4440, 480, 975, 315);
  YearComboFrom = Add<ComboBox>("YearComboFrom");
  YearComboFrom->Move(5520, 480, 975, 315);
  label("Label2", "Description", 120, 960);
  line("Line1", 1080, 1080, 6600, 1080);
  label("Label4", "What did you e&xpect to happen?", 720, 1320, 3495, 255);
  ExpectedText = Add<TextBox>("ExpectedText");
  ExpectedText->Move(720, 1560, 5895, 375);
  label("Label7", "For example, click my folder and see my activities", 1200, 1920, 5415, 255);
  label("Label5", "What &actually happened?", 720, 2160, 2175, 255);
  ActualText = Add<TextBox>("ActualText");
  ActualText->Move(720, 2400, 5895, 375);
  label("Label9", "For example, nothing happened", 1320, 2760, 5295, 255);
  label("Label8", "Information", 120, 3120);
  line("Line3", 1080, 3240, 6600, 3240);
  label("Label3", kConsent, 720, 3600, 5415, 855);
  OK = Add<CommandButton>("OK");
  OK->Move(3480, 4680, 1335, 375);
  OK->SetCaption("OK");
  OK->SetDefault(true);
  Cancel = Add<CommandButton>("Cancel");
  Cancel->Move(5040, 4680, 1335, 375);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  // Each click is routed through Enter, so that the handler runs inside a host call once
  // Initialise has set calls_.
  ok_click_ = OK->Click.Subscribe([this] { Enter(&DiagsForm::OK_Click); });
  cancel_click_ = Cancel->Click.Subscribe([this] { Enter(&DiagsForm::Cancel_Click); });
  // Once unloaded (also by the hub's shut-down) the dialog reports nothing.
  unloaded_ = Unloaded.Subscribe([this] { mMain = nullptr; });
}

void DiagsForm::Enter(void (DiagsForm::*handler)()) {
  // Before Initialise, or when its lookup of the call counter failed, calls_ is null and the
  // handler runs with no HostCall around it.
  if (calls_ == nullptr) {
    (this->*handler)();
    return;
  }
  HostCall call(*calls_);
  (this->*handler)();
}

void DiagsForm::Initialise(WindowsHub* main) {
  mMain = main;
  // With a null main the log is null too, and the first step fails in Required, so calls_ stays
  // null.
  GuardedSteps steps(main != nullptr ? main->Log() : nullptr, kContext, "Initialise error ");
  steps.Run([&] { calls_ = &Required(main).Calls(); });
  steps.Run([&] {
    TallyvaneUtils& utils = Required(main->Utils());
    // The boxes are filled first and today is chosen in them second.
    utils.DateSelectorInit(*YearComboFrom, *MonthComboFrom, *DayComboFrom);
    utils.DateSelectorToday(*YearComboFrom, *MonthComboFrom, *DayComboFrom);
  });
}

// Required throws when the hub, its utilities or its config is missing, so callers run this inside
// a guarded step. The result reads "Day: <long date>", "Expected: ...", "Actual: ...", "Version:
// ...", each ending in CRLF, then a blank line and the notice.
std::string DiagsForm::GetBody() {
  WindowsHub& hub = Required(mMain);
  const auto day = Required(hub.Utils()).DateSelectorGet(*YearComboFrom, *MonthComboFrom, *DayComboFrom);
  const std::string crlf = "\r\n";
  return "Day: " + platform::locale::FormatDate(day, platform::locale::DateForm::kLongDate) + crlf +
         "Expected: " + ExpectedText->Text() + crlf + "Actual: " + ActualText->Text() + crlf +
         "Version: " + Required(hub.Config()).mTLVersion + crlf + crlf + kNotice;
}

void DiagsForm::OK_Click() {
  // The hub is read once here, and every later step uses this copy.
  WindowsHub* hub = mMain;
  GuardedSteps steps(hub != nullptr ? hub->Log() : nullptr, kContext, "OK_Click error ");
  steps.Run([&] { Hide(); });
  // Without its hub (shut down meanwhile) the dialog only closes.
  if (hub != nullptr) {
    // day stays 0 when reading the date boxes fails, and the report is still handed over with that
    // day.
    platform::locale::Date day = 0;
    std::string body;
    steps.Run([&] { day = Required(hub->Utils()).DateSelectorGet(*YearComboFrom, *MonthComboFrom, *DayComboFrom); });
    steps.Run([&] { body = GetBody(); });
    steps.Run([&] { hub->ReportProblem(body, day, false, false); });
  }
  // Unload runs even when earlier steps failed, and unloading clears mMain through the Unloaded
  // subscription.
  steps.Run([&] { Unload(); });
}

// Cancel hides and unloads the dialog without building or reporting anything.
void DiagsForm::Cancel_Click() {
  GuardedSteps steps(mMain != nullptr ? mMain->Log() : nullptr, kContext, "Cancel_Click error ");
  steps.Run([&] { Hide(); });
  steps.Run([&] { Unload(); });
}
