// The core services a test's stand-in hub hands out as the real hub does:
// the string table, the configuration, the common utilities and the
// utilities, all on the test's registry and data folder, logging to a
// recording log. `Hub` is the service's view of the hub.
#pragma once

#include <string>

#include "addin-shared/tallyvane_common_utils.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "tests/addin_shared/recording_log.h"

template <class Hub>
class FakeCoreServices : public Hub {
 public:
  static constexpr const char* kOutlookVersion = "12.0.4518.1014";

  TallyvaneStrings* Strings() override { return &strings; }
  TallyvaneConfig* Config() override { return &config; }
  TallyvaneCommonUtils* CommonUtils() override { return &common_utils; }
  std::string OutlookVersion() override { return kOutlookVersion; }
  TallyvaneUtils* Utils() override { return &utils; }
  LogSink* Log() override { return &log; }

  RecordingLog log;
  TallyvaneStrings strings;
  TallyvaneConfig config;
  TallyvaneCommonUtils common_utils;
  TallyvaneUtils utils;

 protected:
  // Called from the whole stand-in's constructor: the utilities call back
  // into the hub, which must be complete by then.
  void InitializeCoreServices() {
    strings.Initialize();
    config.Initialize();
    common_utils.Initialize(&log, "Tallyvane", kOutlookVersion);
    utils.Initialize(&log, this);
  }
};
