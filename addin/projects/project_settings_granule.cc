// ProjectSettingsForm: the tracking period, the granule length that
// tlwatch folds its samples into.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/hub/work_log_service.h"
#include "addin/projects/project_settings_form.h"
#include "platform/ui/message_box.h"

void ProjectSettingsForm::GranuleSizeCombo_Click() {
  if (mDebugLog != nullptr) {
    mDebugLog->Out(mTraceInfo, "granules changed click");
    mDebugLog->Out(mTraceInfo, "GranuleSave 3 " + GranuleSizeCombo->Text());
  }
  mGranuleChanged = true;
  SaveButton->SetEnabled(true);
}

void ProjectSettingsForm::InitGranuleCombo() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error InitGranFormFields ", ":", mStepLabel);
  steps.Trace("InitGranuleCombo ");
  steps.Run([&] {
    TallyvaneStrings& strings = Required(Required(mMain).Strings());
    GranuleSizeCombo->Clear();
    for (const std::string* entry :
         {&strings.mGranuleSize10, &strings.mGranuleSize5, &strings.mGranuleSize6, &strings.mGranuleSize2}) {
      GranuleSizeCombo->AddItem(*entry);
    }
    int32_t size = mMain->mGranuleSize;
    GranuleSizeCombo->SetText(size == 5   ? strings.mGranuleSize5
                              : size == 2 ? strings.mGranuleSize2
                              : size == 6 ? strings.mGranuleSize6
                                          : strings.mGranuleSize10);
  });
  mGranuleChanged = false;
  steps.Trace("GranuleSave 1 False");
  GranuleSizeCombo->SetEnabled(true);
}

namespace {

constexpr char kNotSaved[] = "The tracking period could not be saved.";

}  // namespace

bool ProjectSettingsForm::SaveGranule() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error SaveGranule ", ":", mStepLabel);
  steps.Trace(std::string("do I handle granule save?") + (mGranuleChanged ? "True" : "False"));
  if (!mGranuleChanged || mMain == nullptr) return true;
  // Import what is pending while the old length is still in force. The
  // import writes the days it covered back into its argument: a copy.
  steps.Run([&] {
    int32_t days = Required(mMain->Config()).mSavedDataDays;
    mMain->SyncData(days, false);
  });
  int32_t minutes = 10;
  steps.Run([&] {
    TallyvaneStrings& strings = Required(mMain->Strings());
    const std::string& chosen = GranuleSizeCombo->Text();
    minutes = chosen == strings.mGranuleSize5 ? 5 : chosen == strings.mGranuleSize2 ? 2
                                                  : chosen == strings.mGranuleSize6 ? 6 : 10;
  });
  bool stored = false;
  steps.Run([&] {
    stored = Required(mMain->Utils()).SetRegistryValue(Required(mMain->Strings()).mRegistryValueGranuleSize,
                                                       std::to_string(minutes * 60));
  });
  if (!stored) {
    // tlwatch reads the length from the registry: the old one stays in
    // force everywhere, and the pick stays in the dialog for another try.
    platform::ui::MsgBox(kNotSaved);
    return false;
  }
  mMain->mGranuleSize = minutes;
  // The new tlwatch asks the running one to close and reads the new length.
  if (mMain->mTrackerInstallPath.empty()) {
    platform::ui::MsgBox("Please restart PC now for change to take effect");
  } else {
    steps.Run([&] { ShellOpenFile(mMain->mTrackerInstallPath); });
  }
  steps.Trace("update views");
  steps.Run([&] { mMain->UpdateCalDisplaySize(); });
  steps.Run([&] { mMain->WorkLogService().UpdateCalView(); });
  InitGranuleCombo();
  return true;
}
