// How far past midnight the clock had gone before it was set back into the
// day before: the day's own slot file cannot tell, since its slots stop at
// its last second whatever the clock read after it. The next day's slot
// file can.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(midnight_depth_h)

// Reads the slots of the day after a day the clock went back into. The
// tracker writes them in the order it samples them, and a sample that
// reaches over midnight starts the day at 0. So the clock came back to
// midnight where a slot after the file's first starts before the end of the
// one before it, or is a slot of no length at 0 (the clock set back on
// midnight itself); the latest EndTime of the slots before that one is how
// far past midnight the clock had gone. While the clock is still back, no
// slot came back yet: the latest EndTime of the file. None when no line is
// a slot with both times within the day. Reads whole lines only; lines that
// are not such slots are passed over.
std::optional<int64_t> depthPastMidnight(std::istream& nextDaySlots);

// The same for the slot file of that name; none when it is absent or cannot
// be read (the run that reads that day says why).
std::optional<int64_t> depthPastMidnightOf(const std::string& nextDaySlotFile);

// The same depth where no tracker ran over midnight (the next day's first
// slot starts after 0, so no slot of the day before reaches its end) and
// the clock was set back across it all the same: a slot of the next day
// starts at 0 again, its clock passing midnight once more, or the clock is
// still back (`clockStillBack`: it reads the day before or earlier while the
// next day's file is there). None otherwise, and where depthPastMidnight
// gives none.
std::optional<int64_t> depthPastUnseenMidnight(std::istream& nextDaySlots, bool clockStillBack);
std::optional<int64_t> depthPastUnseenMidnightOf(const std::string& nextDaySlotFile, bool clockStillBack);

// How far the clock went into the day of a slot file, wherever it went back
// within it: the latest EndTime of its slots within the day. None where no
// line is such a slot, or the file is absent or cannot be read.
std::optional<int64_t> latestEndOf(const std::string& slotFile);
