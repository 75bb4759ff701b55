// The "Create Reports" dialog: one report over a span of days now, the
// options every report uses, and the daily and weekly report schedules.
// Filled once by Initialise, shown modeless by ShowMe with the stored
// settings; OK (once its checks pass) stores them and may make the report,
// Cancel and the close box hide it. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/log_sink.h"
#include "addin/core/registry_write_journal.h"
#include "addin/hub/report_service.h"
#include "addin/reports/tallyvane_report.h"
#include "platform/office/event_source.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class ReportForm : public platform::ui::Form, public ReportDialog {
 public:
  ReportForm();

  void Initialise(ReportHub* main, LogSink* log) override;
  void ShowMe() override;
  void Unload() override { Form::Unload(); }
  void PutBackUnsavedSettings() override;

  template <typename T>
  using Control = std::shared_ptr<T>;
  using Label = platform::ui::Label;
  using ComboBox = platform::ui::ComboBox;
  using CheckBox = platform::ui::CheckBox;
  using TextBox = platform::ui::TextBox;
  using Button = platform::ui::CommandButton;

  Control<Label> Label6, Label5, Fr, Label1, Label2, Label4, Label3, Label7, Label10;
  Control<platform::ui::Line> Line4, Line5, Line1;
  Control<platform::ui::Image> Image1, Image2, Image3, Image4;
  Control<ComboBox> SingleReportTypeCombo, ReportTypeCombo, dayofweekcombo;
  Control<ComboBox> DayComboFrom, MonthComboFrom, YearComboFrom, DayComboTo, MonthComboTo, YearComboTo;
  Control<CheckBox> HTMLOption, WorkDayOnly, includealldaycheck, DailyCheck, WeeklyCheck, OneOffCheck;
  Control<TextBox> DailyEmail, WeeklyEmail;
  Control<Button> Command1, Command2;

 private:
  void Command1_Click();
  void Command2_Click();
  void AcceptReportForm();
  // Puts back what the saves told failed wrote, the registry's values and
  // the settings in force; false when the registry refused to take them
  // back, which leaves the save unsaved.
  bool PutBackUnsaved();
  // The list text of a report type, and the type a typed text reads as.
  std::string TypeText(int32_t type) const;
  int32_t TypeOfText(const std::string& text) const;

  // Whether the text of `box` must pass as a single address: a stored
  // address list that the user left as ShowMe put it is kept as it is.
  bool AddressToCheck(const TextBox& box, const std::string& shown) const;

  ReportHub* mMain = nullptr;
  LogSink* mDebugLog = nullptr;
  // The stored addresses ShowMe put into the boxes ("" when it left a box).
  std::string shown_daily_address_, shown_weekly_address_;
  // An OK could not store every setting: what it did store stays until
  // another OK stores the rest or the dialog closes.
  bool settings_unsaved_ = false;
  // What the OKs since the last one that stored every setting wrote.
  RegistryWriteJournal unsaved_writes_;
  std::string mStepLabel = "Start";
  platform::office::Subscription ok_click_, cancel_click_, close_box_;
};
