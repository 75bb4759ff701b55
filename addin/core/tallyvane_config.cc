/*
 * Sets the fixed configuration values, deriving mApplyBackDaysText "7" from mApplyBackDays.
 */
#include "addin/core/tallyvane_config.h"

void TallyvaneConfig::Initialize() {
  mSavedDataDays = 62;
  mApplyBackDays = 7;
  mApplyBackDayArray = {"1", "2", "3", "4", "5", "6", "7", "14", "21", "28"};
  mApplyBackDaysText = std::to_string(mApplyBackDays);
  mTLVersion = "2.1";
}
