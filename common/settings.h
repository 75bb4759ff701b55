// The granularizer settings: process-wide values that steer the granularizer
// and, in tlwatch, part of the sampler. They keep what they were last set to
// from one run of granularize_main to the next: granularize's options,
// tlwatch's registry values.
//
// tlwatch's two threads share them without a lock; the tracker stores its
// values before the granularizer thread starts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(settings_h)

struct GranularizerSettings {
  int64_t granuleSize = 300;  // seconds; -g (minutes), "Granule Size"
  int maxSlotsPerGranule = 1;  // primary records per granule; -n
  int secondSlotsPerGranule = 5;  // further top-level slots for details; -s
  int secondSlotsLevel = 2;  // details only at or below this chosen level; -S
  std::array<double, 4> specificityScaleFactor = {1, 1, 1.8, 2.2};  // -x
  int granuleCoveredThresholdPercent = 100;  // -t
  int granuleSlotInsignificantPercent = 1;   // -m
  bool dropIdle = true;                      // -i clears it
  int specificityLevel = 3;                  // 0 to 3; -l
  std::string extraInfoKey = "OutlookSubject";  // -E
  std::string crashKey;                      // -X; empty for none
  int cleanupGranulesThreshold = 62;         // days
  int cleanupSlotsThreshold = 10;            // days
};

extern GranularizerSettings granularizerSettings;

// Set by granularize's interrupt handler (only ever false to true); every
// run makes the pass in which it sees the flag its last one.
extern std::atomic<bool> terminationPending;

// Reads "a,b,c,d" into the four factors: white space before each number and
// separator is skipped, a separator is any one other character; reading
// stops at the first number that cannot be read, leaving that factor and
// the ones after it as they were.
void readScaleFactors(const std::string& text, std::array<double, 4>& factors);
