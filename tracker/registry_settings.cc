#include "tracker/registry_settings.h"

#include <string>

#include "common/settings.h"
#include "common/utils.h"
#include "common/winutils.h"

TV_VERSION_RECORD(registry_settings_cc)

namespace tracker {
namespace {

// Every one of these values fits the 128 bytes they have always had.
bool readValue(const char* name, std::string& text) {
  char buffer[128] = {};
  if (!winGetRegistryKey(name, buffer, sizeof buffer, HKEY_CURRENT_USER) || buffer[0] == '\0') return false;
  text = buffer;
  return true;
}

// A number setting, traced as "set <setting> to <n>".
template <typename T>
void readNumber(const char* name, const char* setting, T& value, const TraceFunction& traceFunction_) {
  std::string text;
  if (!readValue(name, text)) return;
  value = leadingInt(text);
  TRACE(2, "set " << setting << " to " << value);
}

}  // namespace

void readTrackerSettings(const TraceFunction& traceFunction_) {
  GranularizerSettings& settings = granularizerSettings;
  std::string text;
  if (readValue("Granule Size", text)) {
    const int size = leadingInt(text);
    if (size > 0) {
      settings.granuleSize = size;
      TRACE(2, "set granuleSize to " << size);
    } else {
      TRACE(3, "refused granuleSize of " << text << ", keep " << settings.granuleSize);
    }
  }
  readNumber("Cleanup Slots Threshold", "cleanupSlotsThreshold", settings.cleanupSlotsThreshold, traceFunction_);
  readNumber("Cleanup Granules Threshold", "cleanupGranulesThreshold", settings.cleanupGranulesThreshold,
             traceFunction_);
  if (readValue("Crash Key", text)) {
    settings.crashKey = text;
    TRACE(3, "Warning: will induce deliberate crash when key " << text << " encountered");
  }
}

void readGranularizerTuning(const TraceFunction& traceFunction_) {
  GranularizerSettings& settings = granularizerSettings;
  readNumber("Slots Per Granule", "maxSlotsPerGranule", settings.maxSlotsPerGranule, traceFunction_);
  readNumber("Detail Slots", "secondSlotsPerGranule", settings.secondSlotsPerGranule, traceFunction_);
  readNumber("Granule Covered Percentage", "granuleCoveredThresholdPercent",
             settings.granuleCoveredThresholdPercent, traceFunction_);
  readNumber("Insignificant Slot Percentage", "granuleSlotInsignificantPercent",
             settings.granuleSlotInsignificantPercent, traceFunction_);
  std::string text;
  if (readValue("Drop Idle", text)) {
    settings.dropIdle = leadingInt(text) != 0;
    TRACE(2, "set dropIdle to " << (settings.dropIdle ? 1 : 0));
  }
  if (readValue("Specificity Scalings", text)) {
    readScaleFactors(text, settings.specificityScaleFactor);
    const auto& f = settings.specificityScaleFactor;
    TRACE(2, "set specificityScaleFactor to {" << f[0] << "," << f[1] << "," << f[2] << "," << f[3] << "}");
  }
}

}  // namespace tracker
