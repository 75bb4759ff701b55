// The parts of the hub that the utilities read, set up as the hub's
// start-up sets them.
#pragma once

#include <stdexcept>
#include <string>

#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/utils_hub.h"
#include "tests/addin_shared/recording_log.h"

// Hands out its own strings, config and common utilities. OutlookVersion returns `version`, or
// throws when `version_unreadable` is set, so a test can make reading the version fail.
class FakeHub : public UtilsHub {
 public:
  FakeHub() {
    strings.Initialize();
    config.Initialize();
    // The common utilities log into `log`, the same recorder that the tests inspect.
    common_utils.Initialize(&log, "Tallyvane", "12.0.4518.1014");
  }
  TallyvaneStrings* Strings() override { return &strings; }
  TallyvaneConfig* Config() override { return &config; }
  TallyvaneCommonUtils* CommonUtils() override { return &common_utils; }
  std::string OutlookVersion() override {
    if (version_unreadable) throw std::runtime_error("The operation failed.");
    return version;
  }

  RecordingLog log;
  TallyvaneStrings strings;
  TallyvaneConfig config;
  TallyvaneCommonUtils common_utils;
  std::string version = "12.0.4518.1014";
  bool version_unreadable = false;
};
