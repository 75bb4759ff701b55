// Command-bar trees as text, one control per line, for the host's dumps
// and for tests that compare a whole bar:
//   "Standard" visible position 1
//     1 button id 984 "Help"
//     2 combo box "&Project: " tag "Set Project13" temporary hidden
//     3 pop-up "&Tallyvane" tag "&Tallyvane1"
//       1 button "Refre&sh Tallyvane" tag "Refre&sh Tallyvane1" temporary
// Ids are shown for built-in controls; tags, "temporary", "hidden" and
// "disabled" only when they apply.
#pragma once

#include <string>
#include <vector>

#include "platform/office/bar_spec.h"

namespace platform::office {

std::string DescribeBars(const std::vector<BarSpec>& bars);

}  // namespace platform::office
