// The tracker's settings from the per-user registry values of the product
// key. A value counts only when it can be read and is not empty; otherwise
// the setting keeps what it has.
#pragma once

#include "common/trace.h"
#include "common/version.h"

TV_VERSION_RECORD(registry_settings_h)

namespace tracker {

// "Granule Size", "Cleanup Slots Threshold", "Cleanup Granules Threshold" and
// "Crash Key", traced into the caller's scope. A granule size that is not
// above 0 is refused and 300 seconds kept: the sampler and the granularizer
// divide by it.
void readTrackerSettings(const TraceFunction& traceFunction_);

// The granularizer's tuning values: "Slots Per Granule", "Detail Slots",
// "Granule Covered Percentage", "Insignificant Slot Percentage", "Drop Idle"
// and "Specificity Scalings", traced into the caller's scope.
void readGranularizerTuning(const TraceFunction& traceFunction_);

}  // namespace tracker
