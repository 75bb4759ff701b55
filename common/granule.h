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
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/recycling_allocator.h"
#include "common/slot.h"
#include "common/version.h"

TV_VERSION_RECORD(granule_h)

// One folded slot list per specificity level 0 to 3.
typedef std::array<SlotList, 4> LevelLists;
// Beside a level list, for each of its slots in the same order: its
// signature (identicalKeysSignature), activity and whether it holds an
// "Idle" key.
struct SlotSignature {
  uint64_t keys = 0;
  bool active = false;
  bool idle = false;
};
typedef std::list<SlotSignature, RecyclingAllocator<SlotSignature>> LevelSignatures;

// The table a slot is folded under, and the row (KeyInfo::rowOf) of each of
// the slot's keys in it, in key order: looked up once for all levels.
struct SlotRows {
  const KeyInfo& table;
  std::vector<const KeyInfoEntry*> rows;

  explicit SlotRows(const KeyInfo& t) : table(t) {}
  SlotRows(const KeyInfo& t, const Slot& slot) : table(t) { lookUp(slot); }
  void lookUp(const Slot& slot);  // the rows of another slot, in the same storage
};

// The folded slots of a granule that is not written yet: one level list
// per specificity level, with the signatures beside it.
struct GranuleLevels {
  LevelLists lists;
  std::array<LevelSignatures, 4> signatures;
};

// How far the folding of one slot file has come, kept from one call of
// granularize to the next while the file is read as it grows: the granule
// in progress at the first slot still in the list, and the end of the slot
// before that one. A slot sampled after the clock was set back by less
// than the fold steps back for folds into the granule in progress also
// when the call before took every slot before it, as one call over them
// all folds it.
// Begun anew for another file.
struct FoldProgress {
  std::optional<int64_t> granule;  // none before the file's first slot
  int64_t previousEnd = 0;
  // A slot before reached the day's end, or the clock went back.
  bool dayLeft = false;
  // By their starts, the granules that were in progress when the fold
  // stepped back by a whole granule within the day: the seconds that come
  // to one again fold into it, and it is written once, whole.
  std::map<int64_t, GranuleLevels> held;
  // The last step back, where it went over whole half hours (summer time's
  // end, the tracker running over it): where the clock left, and how far
  // it went back. None after any other step.
  struct HalfHoursStep {
    int64_t from = 0;
    int64_t back = 0;
  };
  std::optional<HalfHoursStep> halfHoursStep;

  // Where the fold stands, the granules held kept.
  void moveTo(std::optional<int64_t> granuleAt, int64_t previousEndAt, bool dayLeftAt);
};

// How far past midnight the clock had gone before it was set back into the
// day folded (see midnight_depth.h), asked only when a slot of the day
// starts before the one before it ended at the day's end; none, or no
// function, when that cannot be known.
using DepthPastMidnight = std::function<std::optional<int64_t>()>;

// Folds the slots of the list into granules of G seconds (G > 0) and writes
// every complete granule to out; consumed slots leave the list. With
// holdBack the last granule, which may still grow, is not written and its
// slots stay in the list (their StartTime moved up to its start); without
// it the last granule is written too and the list ends empty - unless time
// went back by more than a granule, or by a whole one from within a granule
// (a slot starting that long before the one before it ended): the fold
// steps back. Then the slots from the step on stay for another call, and
// the granule in progress is written - or, where the clock went back by a
// whole granule within the day and `progress` is given, held in it: the
// seconds sampled when the clock comes to that granule again fold into it,
// and it is written once, whole (without holdBack, at the list's end at
// the latest). Written at a step back further within the day, the
// granule's applications are not written for it again when the clock
// comes to it again.
// A slot sampled after a lesser set-back (a correction of seconds or a
// minute) folds into the granule in progress; its seconds in a granule
// already written are not written again. A slot that starts before the
// one before it ended at the day's end was sampled after the clock went
// back across midnight: it went back by the seconds to the day's end plus
// depthPastMidnight's, taken as more than a granule when that depth is not
// known. The day's first set-back, by a granule or less, where no slot
// before reached the day's end, went back across midnight when
// depthPastUnseenMidnight says how far past it the clock had gone (no
// tracker ran over midnight, see midnight_depth.h): by the seconds to the
// day's end plus that depth. A slot that holds the crash key raises
// std::runtime_error("induced crash"); other errors of a slot are traced
// and the slot is skipped. `progress`, when given, is where the calls
// before on the same file left off, and is moved on. False when a step back
// in time ended it before the list's end: the slots from the step on are
// left in `list` for the next call.
bool granularize(SlotList& list, int64_t G, bool holdBack, std::ostream& out, FoldProgress* progress = nullptr,
                 const DepthPastMidnight& depthPastMidnight = {},
                 const DepthPastMidnight& depthPastUnseenMidnight = {});

// granularize taken in steps, for a list that grows at its end while the
// granules are written: what it writes over the steps is what one call of
// granularize over the whole list writes. The records reach the stream in
// whole granules, a call's all written and flushed when it returns.
class Granulator {
 public:
  // holdBack, progress and the depths as for granularize. Without holdBack
  // a slot is done with once its last granule took it: its content is moved
  // into the granule, not copied.
  Granulator(SlotList& list, int64_t G, bool holdBack, std::ostream& out, FoldProgress* progress = nullptr,
             DepthPastMidnight depthPastMidnight = {}, DepthPastMidnight depthPastUnseenMidnight = {});

  // Goes on over the slots added to the list since the last call: writes
  // every granule they complete and takes the slots of written granules off
  // the list. False, from then on, once the fold stepped back: the granule
  // in progress was written or held, and the slots from the step on stay
  // for a new Granulator. Raises what granularize raises.
  bool advance();
  // The end of the list: as granularize ends with or without holdBack.
  void finish();

 private:
  enum class Phase { kSeekingFirst, kFolding, kSteppedBack };

  void passSlotsWithoutStart();
  bool fold(Slot& s);  // true when the slot is done with
  // Whether the granule wrote records.
  bool writeGranule(int64_t start);
  void handOverRecords();
  // Hands the records over when a call ends, however it ends.
  struct HandOverAtExit {
    Granulator& granulator;
    ~HandOverAtExit() { granulator.handOverRecords(); }
  };
  // Whether the fold steps back at the slot under the cursor: it starts
  // more than a granule before the slot before it ended, or a whole one
  // from within a granule; midnight's depth counted where that one ended at
  // the day's end, or where the clock went back across a midnight that no
  // slot of the day reached.
  bool stepsBack() const;
  // Whether it steps back for a set-back within the day.
  bool wentBackWithinTheDay() const;
  // Notes the step back at the slot under the cursor.
  void noteStep();
  void stepBack();
  // Keeps, as booked, what the granule before g_ wrote: the clock set back
  // by a whole granule from within g_ lands in it.
  void keepWhatTheGranuleBeforeBooked();
  // Takes the slot under the cursor at the times of the reckoning after the
  // last half hours' step where it is a second lived again of a correction
  // across that step (see granule_fold.cc).
  void takeLivedAgain();
  // Begins the granule at g_: with what a granule held there holds.
  void beginGranule();
  // Writes the granules still held that start before `before`, in the
  // order of their starts.
  void writeHeldGranules(int64_t before = std::numeric_limits<int64_t>::max());
  // Sets the keep mark, with where the fold stands at that slot.
  void keepFrom(SlotList::iterator slot, int64_t previousEnd, bool dayLeft);

  SlotList& list_;
  const int64_t G_;
  const bool holdBack_;
  std::ostream& out_;
  // The records of the granules written since the last hand-over to out_.
  std::ostringstream records_;
  const int topLevel_;
  Phase phase_ = Phase::kSeekingFirst;
  LevelLists levels_;
  std::array<LevelSignatures, 4> signatures_;
  std::array<bool, 4> signed_{};  // whether the level's slots carry signatures
  std::array<bool, 4> likeLevelBefore_{};
  SlotList::iterator keep_;      // the first slot that must stay in the list
  SlotList::iterator cursor_;    // the slot to fold next
  SlotList::iterator lastSeen_;  // the last slot of the list at the last call, or its end
  int64_t S_ = 0;                // StartTime of the slot under the cursor
  int64_t P_ = 0;                // StartTime of the slot folded before
  int64_t previousEnd_ = 0;      // EndTime of the slot folded last
  int64_t g_ = 0;                // the granule in progress
  bool dayLeft_ = false;         // as FoldProgress::dayLeft, at the slot folded last
  bool refolding_ = false;       // the slot under the cursor reaches past the granule written
  FoldProgress kept_;            // where the fold stands at the keep mark
  FoldProgress ownProgress_;
  FoldProgress& progress_;
  // Whether a granule may be held: only a caller's progress carries it on.
  const bool holds_;
  const DepthPastMidnight depthPastMidnight_;
  const DepthPastMidnight depthPastUnseenMidnight_;
  SlotPtr clipped_;
  const KeyInfoPtr table_;  // the table current when the granulator was made
  SlotRows clippedRows_;     // those of the clipped copy
};

// Adds s to the level list: in place of the first slot it combines with at
// the level (the combination moves to the end), or as it is at the end.
// With signatures, s's signature is given, and the slots of another
// signature or activity than s's are not tried. rowsOfS are s's rows under
// the table the fold uses.
// REQUIRES for signatures: every slot of the list and s hold both times
// (so that no test fails on a missing one).
void foldInSlot(SlotList& levelList, SlotPtr s, int level, const SlotRows& rowsOfS,
                LevelSignatures* signatures = nullptr, SlotSignature signature = {});

// Per level, what two slots that combine at it hold alike: the keys that
// combine only when identical, with their values where not empty. Slots of
// different signatures do not combine; slots of one signature may not
// either.
std::array<uint64_t, 4> identicalKeysSignatures(const Slot& slot, const SlotRows& rows);

// Writes the records of the granule [g, g + G) from its level lists 0 to
// topLevel: the primaries of the level whose top slots, weighted by
// specificityScaleFactor, cover the most time (continuations of the
// previous granule's primaries marked so), then detail records of the top
// level when the chosen level is coarse. A primary of an application in
// `booked` is not written, nor are its details. Empties the level lists.
void outputGranule(LevelLists& lists, int topLevel, int64_t g, int64_t G, std::ostream& out,
                   const SlotList* booked = nullptr);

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
// By their starts, the granules written when the clock was set back within
// the day from within them, and those a set-back of a whole granule lands
// in, with the primaries written for them; process-wide like the granule
// written last. The clock that comes to one again books no application
// twice there.
std::map<int64_t, SlotList>& granulesLeftAtSteps();
// Forgets the granules written before: a file begun anew follows none of
// them.
void forgetPreviousGranules();
// Forgets only which granules were written last and at steps back,
// keeping the previous primaries: a file begun anew holds no granule that
// one could repeat.
void forgetLastWrittenGranule();
