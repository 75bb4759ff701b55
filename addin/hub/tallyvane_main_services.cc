// The hub's accessors of its services: a service this build lacks fails the
// caller's step with "the ... is not built", which the caller logs under its
// own prefix.
#include <string>
#include <utility>

#include "addin-shared/step_error.h"
#include "addin/hub/tallyvane_main.h"

template <typename T>
T& TallyvaneMain::Built(const std::shared_ptr<T>& service, const Maker<T>& maker, const char* missing) {
  if (!maker) throw step_error::AutomationError(platform::office::kErrObjectRequired, missing);
  return Required(service.get());
}

WorkLog& TallyvaneMain::WorkLogService() { return Built(mTallyvaneWorkLog, makers_.work_log, "the work log is not built"); }

DataHandler& TallyvaneMain::DataHandlerService() {
  return Built(mTallyvaneDataHandler, makers_.data_handler, "the data handler is not built");
}

ProjectManager& TallyvaneMain::ProjectManagerService() {
  return Built(mTallyvaneProjectManager, makers_.project_manager, "the project manager is not built");
}

Analyser& TallyvaneMain::AnalyserService() { return Built(mTallyvaneAnalyser, makers_.analyser, "the analyser is not built"); }

Report& TallyvaneMain::ReportService() { return Built(mTallyvaneReport, makers_.report, "the report is not built"); }

ToolbarUtils& TallyvaneMain::ToolbarUtilsService() {
  return Built(mToolbarUtils, makers_.toolbar_utils, "the toolbar utilities are not built");
}

ProjectSettingsDialog& TallyvaneMain::ProjectSettingsService() {
  return Built(mProjectSettingsForm, makers_.project_settings_form, "the project settings dialog is not built");
}

ReportDialog& TallyvaneMain::ReportDialogService() {
  return Built(mReportForm, makers_.report_form, "the report dialog is not built");
}

AboutDialog& TallyvaneMain::AboutBoxService() { return Built(mAboutBoxForm, makers_.about_box, "the about box is not built"); }

std::shared_ptr<SetProjectDialog> TallyvaneMain::NewSetProjectDialog() {
  if (!makers_.set_project_form) {
    throw step_error::AutomationError(platform::office::kErrObjectRequired, "the set-project dialog is not built");
  }
  return makers_.set_project_form();
}

void TallyvaneMain::KeepDialog(std::shared_ptr<void> dialog, platform::ui::Form* form) {
  // After the shut-down no window opens a dialog; one that still comes is
  // let go by its maker.
  if (terminated_) return;
  mOpenDialogs.Keep(std::move(dialog), form);
}
