// The command line of a granularizer run.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(granularize_options_h)

// What a run takes from its command line beside the settings.
struct GranularizeOptions {
  std::optional<std::string> keyFileName;     // -k
  std::optional<std::string> extrasFileName;  // -e
  std::optional<std::string> outputFileName;  // -o; "%d" makes it a day pattern
  std::optional<std::string> slotsFileName;   // first file argument
  int64_t monitorInterval = -1;               // -f; > 0 monitors
  int64_t monitorMaxTime = -1;                // -F; -1 for no limit
};

// Raised after the usage text has been written; the run ends with
// `status`: 1 after a wrong command line or -h, 0 after "--help".
struct UsageRequested {
  int status = 1;
};

// Parses "hv:k:g:n:e:E:t:f:F:D:o:im:l:X:s:S:x:" and up to two file
// arguments. Settings (granularizerSettings, the trace level, the clock
// offset of -D) change at once, as each option is read.
GranularizeOptions parseGranularizeOptions(int argc, const char* const argv[]);

// Writes the usage text, with the values now in force, to `out` (the
// standard error stream) and raises UsageRequested with `status`.
[[noreturn]] void granularizeUsage(std::ostream& out = std::cerr, int status = 1);
