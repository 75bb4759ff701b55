// The problem-report dialog "Reporting a Problem": the day the problem
// occurred and what the user expected and saw. OK hands the report text
// and the day to the hub, which makes the mail with that day's diagnostic
// files and shows it; Cancel, Esc and the close box end it without a mail.
// A new dialog per report, shown modeless; it unloads itself, and the hub
// keeps it until then. A failing step of a button's handler is logged under
// the handler's name and the next step runs. The host's thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/office/event_source.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class HostCalls;
class WindowsHub;

class DiagsForm : public platform::ui::Form {
 public:
  DiagsForm();

  // Keeps the hub and shows today in the date boxes.
  void Initialise(WindowsHub* main);
  // The report text: day, expected, actual, version and the notice.
  std::string GetBody();

  std::shared_ptr<platform::ui::ComboBox> DayComboFrom, MonthComboFrom, YearComboFrom;
  std::shared_ptr<platform::ui::TextBox> ExpectedText, ActualText;
  std::shared_ptr<platform::ui::CommandButton> OK, Cancel;

 private:
  void OK_Click();
  void Cancel_Click();
  // Runs a button's handler inside one host call.
  void Enter(void (DiagsForm::*handler)());

  WindowsHub* mMain = nullptr;
  HostCalls* calls_ = nullptr;
  platform::office::Subscription ok_click_, cancel_click_, unloaded_;
};
