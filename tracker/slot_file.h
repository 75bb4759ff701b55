// The day's slot file, "tracker_slots" + yyyymmdd + ".out" in the data
// folder: the sampler appends one pipe-form line per finished slot while the
// granularizer thread reads it. Main thread only.
#pragma once

#include <string>

#include "common/slot.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_file_h)

namespace tracker {

// Opens the file of `day` (eight digits) for appending, in place of the one
// that was open. False, with the reason naming the file in *why, when it
// cannot be opened or may not be written (a link, not a regular file); the
// slots of the day are then kept, and the file opened again at the next.
// Lines a day left still holds, after a failed write, go to that day's
// file ahead of later lines, also when the clock comes back to that day;
// until they are all out, the granularizer keeps to the earliest such day
// whose file may be written.
bool openSlotFile(const std::string& day, std::string* why);

// The day the sampler is on.
const std::string& slotFileDay();
void setSlotFileDay(const std::string& day);

// Appends the slot as one line with a single write, so that a line is never
// left half written by a killed process. A write that fails keeps the line,
// or the rest of it after a short write, for the next write to its day's
// file.
void appendSlotLine(const Slot& slot);

// Writes the lines that failed writes kept, if there are any and the disk
// takes them now: the sampler's every tick, so that the day left is done
// with soon after the disk takes writes again.
void writeKeptSlotLines();

// Writes what is kept if it can (traced when it cannot) and closes the files.
void closeSlotFile();

}  // namespace tracker
