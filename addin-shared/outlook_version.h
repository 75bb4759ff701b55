// Outlook's major version from the application's version text.
#pragma once

#include <string>

// The whole number written in the first two characters of `version`
// ("9.0.0.2416" gives 9, "11.0.5608" gives 11); 0 when they hold none.
// Outlook 2000 is 9, 2002 is 10, 2003 is 11 and 2007 is 12.
int OutlookMajorVersion(const std::string& version);
