// The day's slot file, "tracker_slots" + yyyymmdd + ".out" in the data
// folder: the sampler appends one pipe-form line per finished slot while the
// granularizer thread reads it. Main thread only.
#pragma once

#include <string>

#include "common/slot.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_file_h)

namespace tracker {

// Opens the file of `day` (eight digits) for appending, closing the one that
// was open. False, with the reason naming the file in *why, when it cannot
// be opened or may not be written (a link, not a regular file).
bool openSlotFile(const std::string& day, std::string* why);

// The day of the open file.
const std::string& slotFileDay();
void setSlotFileDay(const std::string& day);

// Appends the slot as one line with a single write, so that a line is never
// left half written by a killed process.
void appendSlotLine(const Slot& slot);

// Flushes and closes the file.
void closeSlotFile();

}  // namespace tracker
