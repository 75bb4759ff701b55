/*
 * Keeps every UI record in one process-wide vector, appended in call order until ClearRecorded
 * empties it.
 */
#include "platform/ui/recorder.h"

namespace platform::ui {
namespace {

std::vector<UiRecord>& records() {
  static std::vector<UiRecord> r;
  return r;
}

}  // namespace

void Record(UiRecord record) { records().push_back(std::move(record)); }
const std::vector<UiRecord>& Recorded() { return records(); }
void ClearRecorded() { records().clear(); }

}  // namespace platform::ui
