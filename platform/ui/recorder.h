// What happened in the dialogs, oldest first: forms shown, hidden and
// unloaded, the user's actions, progress values. Tests read it; the host
// prints it.
#pragma once

#include <string>
#include <vector>

namespace platform::ui {

struct UiRecord {
  std::string form;     // the form's design name
  std::string control;  // "" for the form itself
  std::string action;   // "Show", "Hide", "Unload", "Click", "Pick", "Type", "Value", ...
  std::string value;

  bool operator==(const UiRecord&) const = default;
};

void Record(UiRecord record);
const std::vector<UiRecord>& Recorded();
void ClearRecorded();

}  // namespace platform::ui
