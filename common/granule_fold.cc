// Folding a day's slots into granules.
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/granule.h"
#include "common/message_error.h"
#include "common/settings.h"
#include "common/slot_pool.h"
#include "common/trace.h"

TV_VERSION_RECORD(granule_fold_cc)

namespace {

// Slot times are seconds since the local midnight of the slot file's day.
// A time outside the day is a malformed line: its slot is skipped, so that
// one line cannot make the fold walk, or write, granules far beyond the day.
constexpr int64_t kDayEnd = 86400;

bool withinDay(int64_t time) { return time >= 0 && time <= kDayEnd; }

// Records gathered beyond this go to the file before the call ends, so that
// a long day's output is not held whole.
constexpr std::streamoff kMostRecordsHeld = 64 * 1024;

bool findUsableStartTime(const Slot& slot, int64_t& start) { return slot.findStartTime(start) && withinDay(start); }

int64_t granuleStart(int64_t S, int64_t G) { return S / G * G; }

const std::string kStartTime = "StartTime";
const std::string kEndTime = "EndTime";
const std::string kIdle = "Idle";

// A hash of every byte of a value, eight at a time: asked for each key of
// every slot folded, and such texts are short.
uint64_t textHash(std::string_view text) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  // The last bytes of a longer text are read as the eight that end it.
  uint64_t tail = 0;
  if (at < text.size() && at >= 8) {
    std::memcpy(&tail, text.data() + text.size() - 8, 8);
  } else {
    for (; at < text.size(); ++at) tail = tail << 8 | static_cast<unsigned char>(text[at]);
  }
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 29);
}

}  // namespace

void FoldProgress::moveTo(std::optional<int64_t> granuleAt, int64_t previousEndAt, bool dayLeftAt) {
  granule = granuleAt;
  previousEnd = previousEndAt;
  dayLeft = dayLeftAt;
}

void SlotRows::lookUp(const Slot& slot) {
  rows.clear();
  for (const auto& pair : slot) rows.push_back(table.rowOf(pair.first));
}

void foldInSlot(SlotList& levelList, SlotPtr s, int level, const SlotRows& rowsOfS, LevelSignatures* signatures,
                SlotSignature signature) {
  TRACE_FUNCTION("[granularize]", "foldInSlot");
  // Untraced, the test comes first and a list's own slot turns into the
  // combination in place; both give what the traced path gives.
  const bool traced = TraceOverall::wants(0);
  const KeyInfo* const table = &rowsOfS.table;
  const KeyInfoEntry* const* rows = rowsOfS.rows.data();
  const bool activeS = signatures != nullptr ? signature.active : s->isActive(*table);
  // The signatures walk alongside the slots and move with them; slots of
  // other activity never combine either. Traced, every slot is tried, so
  // that the trace shows each test.
  const bool filtered = signatures != nullptr && !traced;
  auto signatureIt = signatures != nullptr ? signatures->begin() : LevelSignatures::iterator();
  // A combination is as active as its two slots where the table keeps
  // activity and neither holds "Idle"; otherwise it is worked out.
  const bool keepsActivity = table->combiningKeepsActivity(level) && !signature.idle;
  auto placeAtEnd = [&](const Slot& combination) {
    if (signatures == nullptr) return;
    if (keepsActivity && !signatureIt->idle) {
      signatureIt->active = activeS;
    } else {
      signatureIt->active = combination.isActive(*table);
      signatureIt->idle = combination.contains(kIdle);
    }
    signatures->splice(signatures->end(), *signatures, signatureIt);
  };
  for (auto it = levelList.begin(); it != levelList.end(); ++it, signatures != nullptr ? ++signatureIt : signatureIt) {
    if (filtered && (signatureIt->keys != signature.keys || signatureIt->active != activeS)) continue;
    // Past the filter the list's slot is known to be as active as s.
    const std::optional<bool> activeIt = filtered ? std::optional<bool>(activeS) : std::nullopt;
    SlotPtr combined;
    if (traced) {
      combined = boost::make_shared<Slot>();
      if (!Slot::combineSlots(*it, s, combined, true, level)) continue;
      TRACE(0, "new slot " << timeInterval(*s) << " has been combined with existing slot " << timeInterval(**it)
                           << "; replace with " << timeInterval(*combined));
    } else if (it->use_count() == 1) {
      if (!Slot::foldTogether(**it, *s, level, activeS, true, *table, activeIt, rows)) continue;
      levelList.splice(levelList.end(), levelList, it);
      placeAtEnd(**it);
      return;
    } else if (filtered) {
      // Another level's list holds the slot too: the combination is a copy.
      // Past the signature test slots nearly always combine, so the copy is
      // rarely made in vain.
      combined = slot_pool::copyOf(**it);
      if (!Slot::foldTogether(*combined, *s, level, activeS, true, *table, activeIt, rows)) continue;
    } else if (!Slot::foldTogether(**it, *s, level, activeS, false, *table, std::nullopt, rows)) {
      continue;
    } else {
      combined = boost::make_shared<Slot>();
      Slot::combineSlots(*it, s, combined, true, level);
    }
    levelList.erase(it);
    levelList.push_back(combined);
    placeAtEnd(*combined);
    return;
  }
  TRACE(0, "new slot " << timeInterval(*s) << " inserted as-is");
  levelList.push_back(s);
  if (signatures != nullptr) signatures->push_back(signature);
}

std::array<uint64_t, 4> identicalKeysSignatures(const Slot& slot, const SlotRows& rows) {
  // Keys and values mixed in key order, each pair by its own hash.
  std::array<uint64_t, 4> signatures{};
  auto row = rows.rows.begin();
  for (const auto& [key, value] : slot) {
    const KeyInfoEntry* const keyRow = *row++;
    const int from = KeyInfo::identicalFrom(keyRow);
    if (value.empty() || from > 3) continue;
    const uint64_t pair = KeyInfo::keyHash(key) * 0x9E3779B97F4A7C15ull ^ textHash(value);
    for (int level = from; level <= 3; ++level) {
      signatures[level] = (signatures[level] ^ pair) * 0x100000001B3ull + 0x632BE59BD9B4E019ull;
    }
  }
  return signatures;
}

Granulator::Granulator(SlotList& list, int64_t G, bool holdBack, std::ostream& out, FoldProgress* progress,
                       DepthPastMidnight depthPastMidnight, DepthPastMidnight depthPastUnseenMidnight)
    : list_(list),
      G_(G),
      holdBack_(holdBack),
      out_(out),
      topLevel_(granularizerSettings.specificityLevel),
      keep_(list.end()),
      cursor_(list.begin()),
      lastSeen_(list.end()),
      progress_(progress != nullptr ? *progress : ownProgress_),
      holds_(progress != nullptr),
      depthPastMidnight_(std::move(depthPastMidnight)),
      depthPastUnseenMidnight_(std::move(depthPastUnseenMidnight)),
      clipped_(slot_pool::forOverwriting()),
      table_(Slot::keyInfo()),
      clippedRows_(*table_) {
  // A level below the top whose keys combine as on the level before it
  // would fold the same slots the same way: it takes that level's list
  // (the same records) just before the granule is written. Only the top
  // level's records are written besides the chosen level's, so sharing
  // records below it shows nowhere.
  for (int level = 1; level < topLevel_ && level <= 3; ++level) {
    likeLevelBefore_[level] = table_->combinesAlike(level - 1, level);
  }
  // Every slot of a level list then holds both times, so no combination test
  // can fail on a missing one: the signatures decide which pairs need none.
  for (int level = 0; level <= 3; ++level) {
    signed_[level] = table_->getCombo(kStartTime, level) != DROP && table_->getCombo(kEndTime, level) != DROP;
  }
}

void Granulator::passSlotsWithoutStart() {
  while (cursor_ != list_.end() && !findUsableStartTime(**cursor_, S_)) ++cursor_;
}

bool Granulator::writeGranule(int64_t start) {
  for (int level = 1; level < topLevel_ && level <= 3; ++level) {
    if (likeLevelBefore_[level]) levels_[level] = levels_[level - 1];
  }
  const std::streampos before = records_.tellp();
  // The clock came again to a granule it left at a step back: an
  // application written for it then would be in two items over its period.
  const auto left = granulesLeftAtSteps().find(start);
  outputGranule(levels_, topLevel_, start, G_, records_, left == granulesLeftAtSteps().end() ? nullptr : &left->second);
  const bool wrote = records_.tellp() != before;
  for (LevelSignatures& signatures : signatures_) signatures.clear();
  progress_.held.erase(start);
  if (records_.tellp() >= kMostRecordsHeld) handOverRecords();
  return wrote;
}

// The granules' records reach the file in whole granules, at the end of
// each call or sooner on a long day: one write and one flush for many
// records. A reader of the growing file never meets part of a granule, and
// what a call wrote is in the file when it returns, also when it ends in an
// error.
void Granulator::handOverRecords() {
  const std::string_view text = records_.view();
  if (text.empty()) return;
  out_.write(text.data(), static_cast<std::streamsize>(text.size())).flush();
  records_.str(std::string());
}

bool Granulator::advance() {
  TRACE_FUNCTION("[granularize]", "granularize");
  HandOverAtExit handOver{*this};
  if (phase_ == Phase::kSteppedBack) return false;
  // The slots added since the last call follow the last one seen then.
  if (cursor_ == list_.end()) cursor_ = lastSeen_ == list_.end() ? list_.begin() : std::next(lastSeen_);
  passSlotsWithoutStart();
  if (cursor_ != list_.end() && phase_ == Phase::kSeekingFirst) {
    phase_ = Phase::kFolding;
    previousEnd_ = S_;
    dayLeft_ = progress_.dayLeft;
    // A call before folded the slots before this one.
    if (progress_.granule) {
      previousEnd_ = progress_.previousEnd;
      takeLivedAgain();
    }
    g_ = granuleStart(S_, G_);
    if (progress_.granule) {
      if (!stepsBack()) {
        g_ = std::max(g_, *progress_.granule);
      } else {
        noteStep();
      }
    }
    TRACE(1, "Start with first of " << list_.size() << " slots, " << S_ << " rounded down to " << g_);
    // The granules between the call before and this slot are past: one
    // call over all the slots would have written those held there in turn.
    writeHeldGranules(g_);
    beginGranule();
  } else if (cursor_ != list_.end()) {
    takeLivedAgain();
    if (stepsBack()) stepBack();
  }

  const GranularizerSettings& settings = granularizerSettings;
  while (cursor_ != list_.end() && phase_ == Phase::kFolding) {
    Slot& s = **cursor_;
    if (!settings.crashKey.empty() && s.count(settings.crashKey) != 0) {
      TRACE(3, "CRASH induced due to key " << settings.crashKey);
      throw std::runtime_error("induced crash");
    }
    bool done = true;
    try {
      done = fold(s);
    } catch (const std::exception&) {
      TRACE(3, "Error processing slot");
      done = true;
    }
    if (!done) continue;
    P_ = S_;
    ++cursor_;
    passSlotsWithoutStart();
    if (cursor_ != list_.end()) {
      takeLivedAgain();
      if (stepsBack()) stepBack();
    }
  }
  if (phase_ != Phase::kSeekingFirst) {
    list_.erase(list_.begin(), keep_);
    // After a step back the next call begins at the granule of the slot
    // stepped back to, the clock gone back.
    if (phase_ == Phase::kSteppedBack) {
      progress_.moveTo(std::nullopt, 0, true);
    } else if (keep_ == list_.end()) {
      progress_.moveTo(g_, previousEnd_, dayLeft_);
    } else {
      progress_.moveTo(kept_.granule, kept_.previousEnd, kept_.dayLeft);
    }
  }
  lastSeen_ = list_.empty() ? list_.end() : std::prev(list_.end());
  return phase_ != Phase::kSteppedBack;
}

bool Granulator::fold(Slot& s) {
  const int64_t E = s.getEndTime();
  if (!withinDay(E)) throw MessageError("EndTime outside the day");
  const int64_t before = previousEnd_;
  const bool leftBefore = dayLeft_;
  previousEnd_ = E;
  // Folded again from a granule's start, the slot goes on from itself.
  dayLeft_ = dayLeft_ || (!refolding_ && S_ < before) || E >= kDayEnd - 1;
  if (E > g_ && S_ < g_ + G_) {
    if (keep_ == list_.end()) {
      keepFrom(cursor_, before, leftBefore);
      TRACE_AS("[granularize]", "granularize", 1, "First slot put into new granule is [" << S_ << "," << E << ")");
    } else {
      TRACE_AS("[granularize]", "granularize", 0, "slot put into current granule is [" << S_ << "," << E << ")");
    }
    // The clipped copy of a slot is a new record only where a level list
    // keeps it; otherwise the same one is filled again, reusing its storage.
    if (clipped_.use_count() > 1) clipped_ = slot_pool::forOverwriting();
    if (!holdBack_ && E <= g_ + G_ && cursor_->use_count() == 1) {
      // Nothing reads the slot again: its keys move over whole.
      clipped_->swap(s);
    } else {
      clipped_->reserve(s.size() + 1);  // room for the Duration that clip adds
      *clipped_ = s;
    }
    clipped_->clip(g_, g_ + G_);
    SlotRows& rows = clippedRows_;
    rows.lookUp(*clipped_);
    const std::array<uint64_t, 4> keys = identicalKeysSignatures(*clipped_, rows);
    const bool active = clipped_->isActive(*table_, rows.rows.data());
    const bool idle = clipped_->contains(kIdle);
    for (int level = 0; level <= topLevel_ && level <= 3; nextSpecificityLevel(level)) {
      if (likeLevelBefore_[level]) continue;
      if (signed_[level]) {
        foldInSlot(levels_[level], clipped_, level, rows, &signatures_[level], {keys[level], active, idle});
      } else {
        foldInSlot(levels_[level], clipped_, level, rows);
      }
    }
  }
  const bool done = E <= g_ + G_;
  refolding_ = !done;
  if (E >= g_ + G_) {
    TRACE_AS("[granularize]", "granularize", 1, "Output complete granule [" << g_ << "," << g_ + G_ << ")");
    writeGranule(g_);
    g_ += G_;
    beginGranule();
    if (done) {
      keepFrom(std::next(cursor_), E, dayLeft_);
    } else {
      keepFrom(cursor_, before, leftBefore);
      if (S_ < g_) {
        s.setNumber("StartTime", g_);
        S_ = g_;
      }
    }
  }
  return done;
}

// Slots follow each other in time, so a slot that starts before the one
// before it ended was sampled after the clock went back. A correction of
// seconds or a minute folds into the granule in progress as any slot does:
// written again, a granule would book its period twice for the few
// seconds lived again. Set back by more than a granule, or by a whole one
// from within a granule, the clock repeats granules that were lived again
// (summer time's hour is one): they are folded anew from the slot's own
// granule on. Folded into the granule in progress, a whole granule lived
// again would lose its seconds before that granule and crowd those in it
// out. A slot of a day sampled again after its last second went back
// across midnight, by more than this day's slots tell: by the seconds to
// the day's end and as far as the clock had gone into the next day, which
// only that day's slots tell; without them it is taken as more than a
// granule. Where no tracker ran over midnight, no slot of the day reaches
// its end: the day's first set-back went back across midnight where the
// next day's slots show the clock came back from it, and only then.
bool Granulator::stepsBack() const {
  if (previousEnd_ - S_ > G_ || wentBackWithinTheDay()) return true;
  if (S_ >= previousEnd_) return false;
  if (previousEnd_ < kDayEnd - 1) {
    if (dayLeft_ || !depthPastUnseenMidnight_) return false;
    const std::optional<int64_t> depth = depthPastUnseenMidnight_();
    return depth && kDayEnd - S_ + *depth > G_;
  }
  const std::optional<int64_t> depth = depthPastMidnight_ ? depthPastMidnight_() : std::nullopt;
  return !depth || kDayEnd - S_ + *depth > G_;
}

// Set back by a whole granule onto a granule's end, the clock passes again
// only the granule written last, and its seconds fold as a correction's
// do; from within a granule they would not fit the granule in progress.
// Not where the slot before ended at the day's end, nor across a midnight
// that no slot of the day reached: the clock then went back from the next
// day, not from within the granule in progress. Nor onto the day's first
// second: the clock came back to the day from the day before (see
// midnight_depth.h), having left the granule in progress with the day.
bool Granulator::wentBackWithinTheDay() const {
  const int64_t back = previousEnd_ - S_;
  if (back < G_ || (back == G_ && previousEnd_ % G_ == 0) || previousEnd_ >= kDayEnd - 1 || S_ == 0) return false;
  return dayLeft_ || !depthPastUnseenMidnight_ || !depthPastUnseenMidnight_();
}

void Granulator::keepFrom(SlotList::iterator slot, int64_t previousEnd, bool dayLeft) {
  keep_ = slot;
  kept_.moveTo(g_, previousEnd, dayLeft);
}

// Set back within the day, the clock left the granule in progress before
// its end. Set back by a whole granule, it comes to that granule again
// before a granule's time has passed: what the granule held so far is held
// on, for the seconds that come to it again, so that it is written once;
// held and written both, it would book twice the seconds lived in it
// before the set-back. Set back further, the granule is written at the
// step, as the file is read in order: when the clock comes to it again,
// the applications written then are not written for it again, as a
// correction's seconds in a granule written are not.
void Granulator::stepBack() {
  TRACE_AS("[granularize]", "granularize", 3, "slot time gone back from " << P_ << " to " << S_);
  noteStep();
  keep_ = cursor_;
  const bool withinTheDay = wentBackWithinTheDay();
  const bool begun = std::any_of(levels_.begin(), levels_.end(), [](const SlotList& l) { return !l.empty(); });
  if (withinTheDay && previousEnd_ - S_ == G_) keepWhatTheGranuleBeforeBooked();
  if (holds_ && begun && withinTheDay && previousEnd_ - S_ == G_) {
    TRACE_AS("[granularize]", "granularize", 1, "granule [" << g_ << "," << g_ + G_ << ") held");
    GranuleLevels& held = progress_.held[g_];
    held.lists.swap(levels_);
    held.signatures.swap(signatures_);
    for (SlotList& list : levels_) list.clear();
    for (LevelSignatures& signatures : signatures_) signatures.clear();
  } else if (writeGranule(g_) && withinTheDay) {
    SlotList& written = granulesLeftAtSteps()[g_];
    written.insert(written.end(), previousPrimaries().begin(), previousPrimaries().end());
  }
  phase_ = Phase::kSteppedBack;
  cursor_ = list_.end();
}

// Set back by a whole granule from within one, the clock lands in the
// granule before it, written when the clock first passed its end: the
// applications written for it then are not booked for it again, so the
// same activity is not in two items over its period. The primaries of the
// granule handled last are its own where they end where it ends.
void Granulator::keepWhatTheGranuleBeforeBooked() {
  SlotList written;
  int64_t end = 0;
  for (const SlotPtr& primary : previousPrimaries()) {
    if (primary->findEndTime(end) && end == g_) written.push_back(primary);
  }
  if (written.empty()) return;
  SlotList& booked = granulesLeftAtSteps()[g_ - G_];
  booked.splice(booked.end(), written);
}

void Granulator::noteStep() {
  constexpr int64_t kHalfHour = 1800;
  const int64_t back = previousEnd_ - S_;
  progress_.halfHoursStep.reset();
  if (back % kHalfHour == 0) progress_.halfHoursStep = FoldProgress::HalfHoursStep{previousEnd_, back};
}

// Summer time's end steps the clock back over the hour, the tracker's slots
// going from the end's second in summer time to the same second after it.
// Corrected by less than a granule afterwards, from just after the end to
// just before it, the clock lives the last seconds of summer time again:
// the slots go forward to them, and step back over the hour once more at
// the end. Taken as they are, the end's granule and those after it would
// be written again, for a correction of seconds. Those slots are taken at
// the same seconds after the end (the hour earlier), so that they are the
// correction they were and fold as its seconds do. A slot that reaches
// past the second the step left is not one of them: the clock was set
// forward.
void Granulator::takeLivedAgain() {
  const auto& step = progress_.halfHoursStep;
  int64_t end = 0;
  if (!step || S_ <= previousEnd_ || !(*cursor_)->findEndTime(end) || end > step->from) return;
  const int64_t start = S_ - step->back;
  if (start > previousEnd_ || previousEnd_ - start >= G_) return;
  TRACE_AS("[granularize]", "granularize", 2,
           "slot [" << S_ << "," << end << ") lived again before the step back from " << step->from);
  Slot& slot = **cursor_;
  slot.setNumber(kStartTime, start);
  slot.setNumber(kEndTime, end - step->back);
  S_ = start;
}

// The copies share the held slots, so that folding more into them makes
// combinations anew and leaves what is held as it was: a call that keeps
// the granule back begins it again from there.
void Granulator::beginGranule() {
  const auto held = progress_.held.find(g_);
  if (held == progress_.held.end()) return;
  TRACE_AS("[granularize]", "granularize", 1, "granule [" << g_ << "," << g_ + G_ << ") taken up again");
  levels_ = held->second.lists;
  signatures_ = held->second.signatures;
}

void Granulator::writeHeldGranules(int64_t before) {
  while (!progress_.held.empty() && progress_.held.begin()->first < before) {
    const auto first = progress_.held.begin();
    levels_.swap(first->second.lists);
    signatures_.swap(first->second.signatures);
    writeGranule(first->first);
  }
}

void Granulator::finish() {
  TRACE_FUNCTION("[granularize]", "granularize");
  HandOverAtExit handOver{*this};
  if (phase_ == Phase::kSeekingFirst) {
    if (!list_.empty()) {
      TRACE(3, "No slot has an end time");
      list_.clear();
    }
    if (!holdBack_) writeHeldGranules();
    return;
  }
  if (!holdBack_ && phase_ == Phase::kFolding) {
    TRACE(1, "Output incomplete last granule [" << g_ << "," << g_ + G_ << ")");
    writeGranule(g_);
    list_.clear();
    writeHeldGranules();
    progress_.moveTo(g_ + G_, previousEnd_, dayLeft_);
  }
  TRACE(0, "Slots list now left with " << list_.size() << " entries:");
  if (TraceOverall::wants(0)) {
    for (const SlotPtr& slot : list_) TRACE(0, timeInterval(*slot));
  }
}

bool granularize(SlotList& list, int64_t G, bool holdBack, std::ostream& out, FoldProgress* progress,
                 const DepthPastMidnight& depthPastMidnight, const DepthPastMidnight& depthPastUnseenMidnight) {
  Granulator granulator(list, G, holdBack, out, progress, depthPastMidnight, depthPastUnseenMidnight);
  const bool reachedEnd = granulator.advance();
  granulator.finish();
  return reachedEnd;
}
