// What the explorer's menu entries and "Standard" controls do when the user
// uses them. Each handler asks the hub and its services; a failing step is
// logged under the handler's name and the next step runs, and the control
// stays bound and usable.
#include <memory>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/tallyvane_debug_log.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/explorer/diags_form.h"
#include "addin/explorer/tallyvane_toolbars.h"
#include "addin/hub/projects_service.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/hub/windows_service.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/outlook/application.h"
#include "platform/outlook/explorer.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

using platform::office::CommandBarComboBox;

namespace {

// Shown by mProjectSetButton_Change when the analyser says it set no project.
constexpr char kNothingSelected[] =
    "Nothing selected.\r\nIn Tallyvane list view, check box on left to select item.\r\n"
    "In Tallyvane calendar view or standard Outlook calendar, click item to select. "
    "Select multiple items with CTRL+click.";

// The handler's name, as its error lines carry it.
const char* HandlerName(TallyvaneToolbars::Command command) {
  using T = TallyvaneToolbars;
  // kCommandCount, and any value outside the enum, fall through to "command", so the error prefix
  // always carries a name.
  switch (command) {
    case T::kGoToTasklog: return "mGoToTasklogSubMenu_Click";
    case T::kViewSettings: return "mViewSettingsSubMenu_Click";
    case T::kCreateReport: return "mCreateReportSubMenu_Click";
    case T::kSetProject: return "mSetProjectSubMenu_Click";
    case T::kTableTasklog: return "mTableTaskLogSubMenu_Click";
    case T::kRefreshTasklog: return "mRefreshTasklogSubMenu_Click";
    case T::kRefreshButton: return "mRefreshButton_Click";
    case T::kClearChecks: return "mClearChecksButton_Click";
    case T::kQuickStart: return "mQuickStartSubMenu_Click";
    case T::kFAQ: return "mFAQSubMenu_Click";
    case T::kUpdates: return "mUpdatesSubMenu_Click";
    case T::kReportProblem: return "mReportProblemSubMenu_Click";
    case T::kAbout: return "mAboutSubMenu_Click";
    case T::kCommandCount: break;
  }
  return "command";
}

}  // namespace

// The number of days to sync comes from the config's mSavedDataDays. A missing hub or config fails
// this one step, which is logged, and the caller's later steps still run.
void TallyvaneToolbars::Import(GuardedSteps& steps) {
  steps.Run([&] {
    int32_t days = Required(Required(mMain).Config()).mSavedDataDays;
    Required(mMain).SyncData(days);
  });
}

// The hub is passed as a ProjectsHub through dynamic_cast, which gives null when it is not one.
// KeepDialog hands the dialog to the hub to hold while it is shown, because the local pointer ends
// with this call.
void TallyvaneToolbars::ShowSetProjectForm(WindowsHub& hub) {
  std::shared_ptr<SetProjectDialog> dialog = hub.NewSetProjectDialog();
  Required(dialog.get()).Initialise(dynamic_cast<ProjectsHub*>(&hub), mLog);
  hub.KeepDialog(dialog, dynamic_cast<platform::ui::Form*>(dialog.get()));
  dialog->ShowMe("");
}

void TallyvaneToolbars::RunCommand(Command command) {
  // After termination a click does nothing and logs nothing.
  if (mMain == nullptr) return;  // terminated
  WindowsHub& hub = *mMain;
  GuardedSteps steps(mLog, mTraceInfo, std::string(HandlerName(command)) + " error ");
  // The handler's id, added to each click's trace line.
  const std::string n = std::to_string(mId);
  switch (command) {
    // A refresh syncs first and then goes to the task log.
    case kRefreshTasklog:
    case kRefreshButton:
      steps.Trace((command == kRefreshButton ? "Refresh clicked: " : "RefreshTasklogsubmenu clicked: ") + n);
      Import(steps);
      steps.Run([&] { hub.GoToTasklog(); });
      break;
    // Here the task log is opened and switched to the calendar before the sync runs.
    case kGoToTasklog:
      steps.Trace("ViewTasklogsubmenu clicked: " + n);
      steps.Run([&] { hub.GoToTasklog(); });
      steps.Run([&] { hub.ChangeViewToCalendar(); });
      Import(steps);
      break;
    // The table view is set before going to the task log, and the sync runs last.
    case kTableTasklog:
      steps.Trace("TableTasklogsubmenu clicked: " + n);
      steps.Run([&] { hub.ChangeViewToTable(); });
      steps.Run([&] { hub.GoToTasklog(); });
      Import(steps);
      break;
    case kViewSettings:
      steps.Trace("ViewSettingssubmenu clicked: " + n);
      steps.Run([&] { hub.ShowSettingsForm(Strings().mNoProject, nullptr); });
      break;
    case kSetProject:
      steps.Trace("SetProject clicked: " + n);
      steps.Run([&] { ShowSetProjectForm(hub); });
      break;
    case kCreateReport:
      steps.Trace("CreateReportsubmenu clicked: " + n);
      steps.Run([&] { hub.ShowReportForm(); });
      break;
    case kReportProblem:
      steps.Trace("ReportProblem clicked: " + n);
      // The trace file is attached: it must hold every line so far.
      steps.Run([&] {
        // The flush happens only when the hub's log is a TallyvaneDebugLog; any other log, or a
        // null one, is skipped.
        if (auto* log = dynamic_cast<TallyvaneDebugLog*>(hub.Log())) log->FlushIt();
      });
      steps.Run([&] {
        // A new form is made for each report. Initialise runs before Show, so the date boxes hold
        // today and calls_ is set before any click.
        auto form = std::make_shared<DiagsForm>();
        form->Initialise(&hub);
        hub.KeepDialog(form, form.get());
        form->Show();
      });
      break;
    case kAbout:
      steps.Trace("About clicked: " + n);
      steps.Run([&] { hub.ShowAboutForm(); });
      break;
    case kFAQ: {
      steps.Trace("help clicked: " + n);
      std::string path;
      // If reading the path fails, path stays empty and the next step runs ShellOpen with the
      // empty path.
      steps.Run([&] { path = Required(hub.Utils()).GetPathToUserGuideFile(Strings().mUserGuideName); });
      steps.Run([&] { ShellOpen(path); });
      break;
    }
    case kUpdates:
      steps.Trace("Updates clicked: " + n);
      steps.Run([&] {
        // The update page's address is the maker's web address plus "/update.asp?version=" and the
        // configured version.
        ShellOpen(Strings().mMakerWebAddress + "/update.asp?version=" + Required(hub.Config()).mTLVersion);
      });
      break;
    case kQuickStart:
      steps.Trace("QuickStart clicked: " + n);
      steps.Run([&] { ShellOpen(Strings().mQuickStartZent); });
      break;
    case kClearChecks:
      // This command writes no trace line of its own.
      steps.Run([&] { hub.AnalyserService().UntickTickedItems(); });
      break;
    case kCommandCount:
      break;
  }
}

// Runs when the text in the project combo changes.
void TallyvaneToolbars::mProjectSetButton_Change(const std::shared_ptr<CommandBarComboBox>& Ctrl) {
  if (mMain == nullptr) return;  // terminated
  WindowsHub& hub = *mMain;
  GuardedSteps steps(mLog, mTraceInfo, "mProjectSetButton_Change error ");
  std::string project;
  std::string prompt;
  steps.Run([&] {
    project = Required(Ctrl.get()).Text();
    prompt = Strings().mSetProjectForTicked;
  });
  // Text that contains the ticked-items prompt is not a project, so the handler stops here. When
  // the prompt could not be read it is empty, and this check is skipped.
  if (!prompt.empty() && project.find(prompt) != std::string::npos) return;

  // A name typed into the combo gets the same check as in an activity
  // window; the list's own entries all pass it.
  std::string refusal;
  steps.Run([&] {
    refusal = hub.ValidateProject(project);
    // The "no project" entry is accepted even when ValidateProject refuses it.
    if (project == Strings().mNoProject) refusal.clear();
  });
  bool set = true;
  if (refusal.empty()) {
    const bool list_view = steps.Test([&] {
      return Required(Required(hub.Application().get()).ActiveExplorer().get()).CurrentView() ==
             Strings().mTableViewName;
    });
    steps.Run([&] {
      Analyser& analyser = hub.AnalyserService();
      // In the table view the project goes to ticked items, and in any other view to the selected
      // calendar items. set stays true when this step fails, so no "nothing selected" box appears
      // then.
      set = list_view ? analyser.SetProjectForTickedItems(project, true) : analyser.SetProjectForSelectedCals(project);
    });
  }
  // Index 1 is selected again after every change, whether or not a project was set.
  steps.Run([&] { Required(Ctrl.get()).SetListIndex(1); });
  // A refusal message takes precedence, so at most one box is shown.
  if (!refusal.empty()) {
    steps.Run([&] { platform::ui::MsgBox(refusal); });
  } else if (!set) {
    steps.Run([&] { platform::ui::MsgBox(kNothingSelected); });
  }
}
