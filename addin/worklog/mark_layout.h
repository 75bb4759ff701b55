// A day's mark on the day's granule file as it is now. A mark is the moment
// of a line of the file it was placed on (DayClock); the tracker writes the
// day anew at its start, in granules of another size once "Granule Size"
// changed. Lines written after a clock set back by more than a granule are
// then moved on otherwise than before, or not at all where the new size
// folds the set-back into a granule: their moments change while what the
// clock read at their ends does not. So a mark that no line of the file
// still ends at is placed by what the clock read at it, in the stretch of
// the file that holds that reading.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "addin/worklog/day_clock.h"
#include "platform/locale/clock_change.h"

// The moment in `lines` (a day's whole lines in file order, of the day with
// `change`) of the mark `mark`, whose clock read `clock` when that differs
// from the mark:
// - the mark itself where a line still ends at it (with that clock reading,
//   when one is given): the file is laid out as when the mark was placed;
// - else, with a clock reading (the mark was moved on past lines written
//   after the clock was set back), that reading in the last stretch of lines
//   that begins at or before it, where one of that stretch's lines ran at
//   that reading; where none did (the mark's own line cut from the file
//   read, the stretch's readings leaping over it), the mark itself;
// - else (a mark the clock read as it is, or one an earlier build kept) the
//   mark in the first stretch of lines that reaches it.
int32_t MarkInLayout(const std::vector<LineTimes>& lines, std::optional<platform::locale::ClockChange> change,
                     int32_t mark, std::optional<int32_t> clock);
