// The readable name of an application (the slot key AppName): the file
// description of its program file's version resource, else the product name,
// else the program file's path in lower case.
#pragma once

#include <string>

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(app_name_h)

namespace tracker {

// The name for a program file's full path, read once per path and then
// remembered for the run. Never fails. Main thread only.
std::string winGetAppName(const char* path);

// One string value of a version resource block for a language and code page.
// True when the value exists (also when empty); `name` then holds its text.
bool getVerInfo(const void* block, WORD language, WORD codePage, const char* valueName,
                std::string& name);

}  // namespace tracker
