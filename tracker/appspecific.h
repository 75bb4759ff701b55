// The application's own data in a sample: the application kind (AppType)
// and, for the known applications, the browser address, the document, or
// the mail program's folder, subject and direction. What cannot be found is
// left out of the sample. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "common/slot.h"
#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(appspecific_h)

namespace tracker {

// Picks the application by the base name of `process`'s program file
// (letter case ignored) and runs its extractor. `process` is open with
// query-information and read-memory access; `title` is the foreground
// window's own title.
void FindApplicationSpecificData(Slot& sample, HWND foreground, HANDLE process, const char* title);

// The program file base names that have an application kind of their own.
std::vector<std::string> trackedProgramNames();

// The extractors, one per application kind.
void FindIESpecificData(Slot& sample, HWND foreground);
void FindChromeSpecificData(Slot& sample, HWND foreground);
void FindFirefoxSpecificData(Slot& sample);
void FindWordSpecificData(Slot& sample, const char* title, HWND foreground);
void FindExcelSpecificData(Slot& sample, const char* title);
void FindPowerPointSpecificData(Slot& sample, const char* title);
void FindOutlookSpecificData(Slot& sample, const char* title, HWND foreground);

// The scheme-and-host part of an address, or empty text (traced).
std::string GetBaseURL(const std::string& address);

}  // namespace tracker
