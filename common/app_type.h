// The kinds of application the tracker tells apart: the number it writes
// under "AppType" in a slot, and the number the import reads back to choose
// how it describes the activity. Both sides use these names, so a kind is
// added here, in the tracker's table of programs and in the import's
// description, or not at all. Header only: the add-in includes it without
// linking the tracker's core.
#pragma once

namespace app_type {

// The numbers are stored in every slot and granule file: never renumber.
enum Kind : int {
  kUnknown = 0,  // a program the tracker has no table entry for
  kInternetExplorer = 1,
  kWord = 2,
  kExcel = 3,
  kPowerPoint = 4,
  kOutlook = 5,
  kFirefox = 6,
  kNotes = 7,
  kNotepad = 8,
  kExplorer = 9,
  kChrome = 10,
};

// The known kinds run without a gap from the first to the last.
constexpr Kind kFirstKnown = kInternetExplorer;
constexpr Kind kLastKnown = kChrome;

}  // namespace app_type
