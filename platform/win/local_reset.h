// Forgetting this process's own objects of each facility, for sim::Reset
// between tests (each lives in its facility's file).
#pragma once

namespace platform::win {

void ResetMenus();
void ResetDdeInstances();

}  // namespace platform::win
