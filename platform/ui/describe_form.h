// A dialog form as text, one control per line, for the host that shows
// dialogs on a terminal:
//   SettingsForm "Settings" shown
//     SaveandCloseButton: button "OK" default
//     DaysText: text box "7" disabled
//     ApplyPastCheck: check box "&Back apply ..." = 0
//     ProjectComboBox: combo box "Alpha" entry 0 of 3
// Hidden controls are left out; lines and images are shown only by name.
#pragma once

#include <string>

namespace platform::ui {

class Form;

std::string DescribeForm(const Form& form);

}  // namespace platform::ui
