// What a step caused that the user would only see on screen: the shell
// asked to open a program, a built-in control's own command, the list
// view's tick. A script checks them through the step report and dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/host/host_session.h"
#include "platform/host/script_runner.h"
#include "platform/host/step_report.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/ui/form.h"
#include "platform/win/win32_shell.h"
#include "temp_system_root.h"

namespace platform::host {
namespace {

class StepReportTest : public ::testing::Test {
 protected:
  testing::TempSystemRoot root_;
  std::ostringstream out_;
};

TEST_F(StepReportTest, PrintsShellOpensAndBuiltInCommandsOfTheStep) {
  // The session is started before the step, so the shell call and the control lookup act on a
  // running session.
  HostSession host(HostOptions{}, out_);
  host.Start();
  ::ShellExecuteA(nullptr, "open", "/before/the/step.exe", nullptr, nullptr, SW_SHOWNORMAL);
  StepReport report(host);
  report.Begin();
  ::ShellExecuteA(nullptr, "open", "/opt/tallyvane/tlwatch.exe", nullptr, nullptr, SW_SHOWNORMAL);
  // Executing the built-in control found by its id on the Standard bar is reported with the
  // control's number and caption.
  host.app().ActiveExplorer()->CommandBars()->Item("Standard")->FindControl({platform::office::kIdOpenSeries})->Execute();
  std::ostringstream step;
  report.End(step);
  // Lines appear in the order the events happened, each ending in a newline.
  EXPECT_EQ(step.str(), "shell open: /opt/tallyvane/tlwatch.exe\nexecuted: control 5497 \"Open Series\"\n");
  std::ostringstream next;
  // End prints what the step collected and then forgets it, so a second End with no new activity
  // prints nothing.
  report.End(next);
  EXPECT_EQ(next.str(), "");
  host.Stop();
}

// Dialogs already open when a step begins are not printed again, however
// many there are.
TEST_F(StepReportTest, PrintsOnlyTheDialogsTheStepOpened) {
  HostSession host(HostOptions{}, out_);
  host.Start();
  // All three forms exist before Begin, but only third is shown inside the step.
  platform::ui::Form first("FirstForm"), second("SecondForm"), third("ThirdForm");
  first.Show();
  second.Show();
  StepReport report(host);
  report.Begin();
  third.Show();
  std::ostringstream step;
  report.End(step);
  EXPECT_EQ(step.str().find("FirstForm"), std::string::npos) << step.str();
  EXPECT_EQ(step.str().find("SecondForm"), std::string::npos) << step.str();
  EXPECT_NE(step.str().find("ThirdForm"), std::string::npos) << step.str();
  std::ostringstream next;
  report.End(next);
  EXPECT_EQ(next.str(), "");
  host.Stop();
}

TEST_F(StepReportTest, DumpShowsTheTickOnceAnyItemHasIt) {
  HostSession host(HostOptions{}, out_);
  // The first dump runs before any item has ReminderPlaySound set and must not show that column.
  // After the second appointment is ticked, the second dump must show the column with True.
  std::istringstream script(
      "appointment add subject=Plain start=\"2009-01-05 09:00\" end=\"2009-01-05 09:05\"\n"
      "dump Calendar\n"
      "appointment add subject=Ticked start=\"2009-01-05 10:00\" end=\"2009-01-05 10:05\"\n"
      "item set Ticked ReminderPlaySound true folder=Calendar\n"
      "dump Calendar\n");
  std::ostringstream err;
  ASSERT_EQ(PlayScript(host, script, err), 0) << err.str() << out_.str();
  const std::string out = out_.str();
  // Each dump's table header contains subject, so the second occurrence marks where the second
  // table starts, and the text in between is the first table.
  size_t first_table = out.find("subject");
  size_t second_table = out.find("subject", first_table + 1);
  ASSERT_NE(second_table, std::string::npos) << out;
  EXPECT_EQ(out.substr(first_table, second_table - first_table).find("ReminderPlaySound"), std::string::npos) << out;
  size_t column = out.find("ReminderPlaySound", second_table);
  ASSERT_NE(column, std::string::npos) << out;
  EXPECT_NE(out.find("True", column), std::string::npos) << out;
}

}  // namespace
}  // namespace platform::host
