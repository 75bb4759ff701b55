/*
 * Defines the shared settings and the termination flag, and parses the scale factors one number at
 * a time, stopping at the first failed read.
 */
#include "common/settings.h"

#include <sstream>

TV_VERSION_RECORD(settings_cc)

GranularizerSettings granularizerSettings;
std::atomic<bool> terminationPending{false};

void readScaleFactors(const std::string& text, std::array<double, 4>& factors) {
  std::istringstream in(text);
  for (size_t i = 0; i < factors.size(); ++i) {
    char separator;
    if (i > 0 && !(in >> separator)) return;
    double factor;
    if (!(in >> factor)) return;
    factors[i] = factor;
  }
}
