// The override-project submenu of the tray menu, rebuilt from the registry
// ("Project List", "Current Project") before each showing.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(project_menu_h)

namespace tracker {

// Empties `menu` and fills it: "No Override Project" (99), then each name of
// "Project List" (100 + its position), the current project checked; a
// current project that is not in the list is added checked and greyed
// (100). Also loads the override project and the tip from "Current Project"
// and refreshes the tray. A null menu does nothing.
void winPopulateProjectMenu(HMENU menu);

// Carries out a submenu choice (99 and above): stores the chosen project as
// "Current Project" and makes it the override project.
void chooseOverrideProject(UINT command);

}  // namespace tracker
