// Opens the user's Tallynet data page in the web browser (tray menu "Show
// Tallynet Data", and a double click on the icon in Tallynet mode).
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(data_page_h)

namespace tracker {

// Reads "Display URL" and, when it holds "%s", "Upload UserID" afresh each
// time, and asks the shell to open the address; with "%s" and no user id
// nothing is opened. Main thread only.
void winLaunchTallynet();

}  // namespace tracker
