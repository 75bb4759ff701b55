// The add-in's configuration constants: how many days of tracker data it
// works with, the back-apply defaults of the project settings, and the
// product version. Members hold their zero values until Initialize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TallyvaneConfig {
 public:
  void Initialize();

  std::string mTraceInfo;  // never set: the class writes no log lines
  // Days of tracker data kept: the age limit of the old-file clean-up and
  // the number of days the hub asks the import to cover.
  int32_t mSavedDataDays = 0;
  int32_t mApplyBackDays = 0;  // default days for back-applying a project
  std::vector<std::string> mApplyBackDayArray;  // back-apply choices, from index 0
  std::string mApplyBackDaysText;  // mApplyBackDays as decimal text
  std::string mTLVersion;          // compared with "CurrentVersion"; heads the debug log
};
