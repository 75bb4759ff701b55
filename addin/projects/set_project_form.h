// The set-project dialog ("Set Project For Selected Activities"): one
// project for every activity of one day that starts between two times.
// OK hands the choice to the hub's SetProjectForItems, which adds a new
// project and sets it on the range; a name the store refuses (other than
// "No Project") is shown its message and the dialog stays open.
//
// A new dialog per use: Initialise, ShowMe (modeless), then OK or Cancel
// hide it and let go of the hub. Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin/hub/projects_service.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class SetProjectForm : public platform::ui::Form, public SetProjectDialog {
 public:
  SetProjectForm();

  // Keeps the hub and the log; fills the date boxes and the two lists of
  // 48 half-hour times.
  void Initialise(ProjectsHub* main, LogSink* log) override;
  // Fills the project list (the projects, then "No Project"), shows
  // `project` or "Select A Project...", today, 00:00 to 23:30, and shows
  // the dialog.
  void ShowMe(const std::string& project) override;
  void Terminate();

  std::shared_ptr<platform::ui::ComboBox> ProjectComboBox;
  std::shared_ptr<platform::ui::ComboBox> DayCombo;
  std::shared_ptr<platform::ui::ComboBox> MonthCombo;
  std::shared_ptr<platform::ui::ComboBox> YearCombo;
  std::shared_ptr<platform::ui::ComboBox> FromTimeCombo;
  std::shared_ptr<platform::ui::ComboBox> ToTimeCombo;
  std::shared_ptr<platform::ui::CheckBox> OverwriteCheck;
  std::shared_ptr<platform::ui::CommandButton> Command1;
  std::shared_ptr<platform::ui::CommandButton> Command2;

  std::string mTraceInfo;

 private:
  void Command1_Click();
  void Command2_Click();
  // Minutes after midnight of a time box: its list position when an entry
  // is selected, else its text read as a time (midnight when unreadable).
  int32_t ChosenMinutes(platform::ui::ComboBox& box);
  void AddLayout();

  ProjectsHub* mMain = nullptr;
  LogSink* mDebugLog = nullptr;
  std::string mStepLabel;
  platform::office::Subscription ok_click_;
  platform::office::Subscription cancel_click_;
};
