// Where the mail program's program file is, from its own installation data
// in the registry. Needed to name the application when Word acts as its
// e-mail editor.
#pragma once

#include <string>

#include "common/version.h"

TV_VERSION_RECORD(outlook_lookup_h)

namespace tracker {

// The path of Outlook's program file, looked up once per process (versions
// 11.0, 10.0 and 12.0 in that order); empty when none is installed. Main
// thread only.
std::string winFindOutlook();

// Looks at one Office version's "InstallRoot"; true with the program file's
// path in `path`, which is never longer than 1023 characters.
bool winFindOutlookVersion(const char* version, std::string& path);

}  // namespace tracker
