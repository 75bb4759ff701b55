// Granules: consecutive intervals of granuleSize seconds, starting at
// multiples of it. `granularize` folds a day's slots into granules, once per
// specificity level from 0 (coarse) to specificityLevel (fine), and hands
// each complete granule to `outputGranule`, which writes the granule's
// records to the granule file.
//
// Only the granularizer's thread calls these functions.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "common/slot.h"
#include "common/version.h"

TV_VERSION_RECORD(granule_h)

// One folded slot list per specificity level 0 to 3.
typedef std::array<SlotList, 4> LevelLists;

// Folds the slots of the list into granules of G seconds (G > 0) and writes
// every complete granule to out; consumed slots leave the list. With
// holdBack the last granule, which may still grow, is not written and its
// slots stay in the list (their StartTime moved up to its start); without
// it the last granule is written too and the list ends empty - unless time
// went back (a slot starting before the one before it): then the granule in
// progress is written, and the slots from the step on stay for another call.
// A slot that holds the crash key raises std::runtime_error("induced
// crash"); other errors of a slot are traced and the slot is skipped.
void granularize(SlotList& list, int64_t G, bool holdBack, std::ostream& out);

// Adds s to the level list: in place of the first slot it combines with at
// the level (the combination moves to the end), or as it is at the end.
void foldInSlot(SlotList& levelList, SlotPtr s, int level);

// Writes the records of the granule [g, g + G) from its level lists 0 to
// topLevel: the primaries of the level whose top slots, weighted by
// specificityScaleFactor, cover the most time (continuations of the
// previous granule's primaries marked so), then detail records of the top
// level when the chosen level is coarse. Empties the level lists.
void outputGranule(LevelLists& lists, int topLevel, int64_t g, int64_t G, std::ostream& out);

// Whether s continues one of the previous primaries (combines with it at
// specificityLevel and starts where it ended); if so s becomes the
// combination.
bool isContinuation(SlotList& previousPrimaries, SlotPtr& s);

// The step of every loop over specificity levels: 0..3 go up by one, any
// other value becomes 3.
void nextSpecificityLevel(int& level);

// "[StartTime,EndTime)" of a slot for traces, "?" for a missing time.
std::string timeInterval(const Slot& slot);

// The primaries written for the granule handled last, process-wide; they
// carry over between calls, passes and runs.
SlotList& previousPrimaries();
