// Folding a day's slots into granules.
#include <boost/make_shared.hpp>
#include <stdexcept>

#include "common/granule.h"
#include "common/message_error.h"
#include "common/settings.h"
#include "common/trace.h"

TV_VERSION_RECORD(granule_fold_cc)

namespace {

// Times beyond this (about 30,000 years) cannot be seconds since midnight;
// such a slot is skipped, which keeps the granule arithmetic from
// overflowing.
constexpr int64_t kTimeLimit = 1'000'000'000'000;

// Empty granules beyond this are skipped in one step: their only trace is
// their own, and a slot far in the future must not keep the loop busy.
constexpr int64_t kLongestGap = 2 * 86400;

bool findUsableStartTime(const Slot& slot, int64_t& start) {
  return slot.findStartTime(start) && start >= -kTimeLimit && start <= kTimeLimit;
}

int64_t granuleStart(int64_t S, int64_t G) { return S / G * G; }

}  // namespace

void foldInSlot(SlotList& levelList, SlotPtr s, int level) {
  TRACE_FUNCTION("[granularize]", "foldInSlot");
  // Untraced, the test comes first and a list's own slot turns into the
  // combination in place; both give what the traced path gives.
  const bool traced = TraceOverall::wants(0);
  const KeyInfoPtr table = Slot::keyInfo();
  const bool activeS = !traced && s->isActive(*table);
  for (auto it = levelList.begin(); it != levelList.end(); ++it) {
    SlotPtr combined;
    if (traced) {
      combined = boost::make_shared<Slot>();
      if (!Slot::combineSlots(*it, s, combined, true, level)) continue;
      TRACE(0, "new slot " << timeInterval(*s) << " has been combined with existing slot " << timeInterval(**it)
                           << "; replace with " << timeInterval(*combined));
    } else if (it->use_count() == 1) {
      if (!Slot::foldTogether(**it, *s, level, activeS, true, *table)) continue;
      levelList.splice(levelList.end(), levelList, it);
      return;
    } else if (!Slot::foldTogether(**it, *s, level, activeS, false, *table)) {
      continue;
    } else {
      combined = boost::make_shared<Slot>();
      Slot::combineSlots(*it, s, combined, true, level);
    }
    levelList.erase(it);
    levelList.push_back(combined);
    return;
  }
  TRACE(0, "new slot " << timeInterval(*s) << " inserted as-is");
  levelList.push_back(s);
}

void granularize(SlotList& list, int64_t G, bool holdBack, std::ostream& out) {
  TRACE_FUNCTION("[granularize]", "granularize");
  if (list.empty()) return;
  const GranularizerSettings& settings = granularizerSettings;
  const int topLevel = settings.specificityLevel;
  LevelLists levels;
  auto keep = list.end();  // the first slot that must stay in the list
  auto cursor = list.begin();
  int64_t S = 0;  // StartTime of the slot under the cursor
  auto passSlotsWithoutStart = [&] {
    while (cursor != list.end() && !findUsableStartTime(**cursor, S)) ++cursor;
  };

  passSlotsWithoutStart();
  if (cursor == list.end()) {
    TRACE(3, "No slot has an end time");
    list.clear();
    return;
  }
  int64_t g = granuleStart(S, G);
  // A level below the top whose keys combine as on the level before it
  // would fold the same slots the same way: it takes that level's list
  // (the same records) just before the granule is written. Only the top
  // level's records are written besides the chosen level's, so sharing
  // records below it shows nowhere.
  std::array<bool, 4> likeLevelBefore{};
  const KeyInfoPtr table = Slot::keyInfo();
  for (int level = 1; level < topLevel && level <= 3; ++level) {
    likeLevelBefore[level] = table->combinesAlike(level - 1, level);
  }
  auto writeGranule = [&](int64_t start) {
    for (int level = 1; level < topLevel && level <= 3; ++level) {
      if (likeLevelBefore[level]) levels[level] = levels[level - 1];
    }
    outputGranule(levels, topLevel, start, G, out);
  };
  // The clipped copy of a slot is a new record only where a level list keeps
  // it; otherwise the same one is filled again, reusing its storage.
  SlotPtr clipped = boost::make_shared<Slot>();
  TRACE(1, "Start with first of " << list.size() << " slots, " << S << " rounded down to " << g);

  while (cursor != list.end()) {
    Slot& s = **cursor;
    if (!settings.crashKey.empty() && s.count(settings.crashKey) != 0) {
      TRACE(3, "CRASH induced due to key " << settings.crashKey);
      throw std::runtime_error("induced crash");
    }
    bool done = true;
    try {
      const int64_t E = s.getEndTime();
      if (E < -kTimeLimit || E > kTimeLimit) throw MessageError("EndTime out of range");
      if (E > g && S < g + G) {
        if (keep == list.end()) {
          keep = cursor;
          TRACE(1, "First slot put into new granule is [" << S << "," << E << ")");
        } else {
          TRACE(0, "slot put into current granule is [" << S << "," << E << ")");
        }
        if (clipped.use_count() > 1) clipped = boost::make_shared<Slot>();
        *clipped = s;
        clipped->clip(g, g + G);
        for (int level = 0; level <= topLevel && level <= 3; nextSpecificityLevel(level)) {
          if (!likeLevelBefore[level]) foldInSlot(levels[level], clipped, level);
        }
      }
      done = E <= g + G;
      if (E >= g + G) {
        TRACE(1, "Output complete granule [" << g << "," << g + G << ")");
        writeGranule(g);
        g += G;
        if (done) {
          keep = std::next(cursor);
        } else {
          keep = cursor;
          if (S < g) {
            s.setNumber("StartTime", g);
            S = g;
          }
          if (S - g > kLongestGap && previousPrimaries().empty()) g = granuleStart(S, G);
        }
      }
    } catch (const std::exception&) {
      TRACE(3, "Error processing slot");
      done = true;
    }
    if (!done) continue;
    const int64_t P = S;
    ++cursor;
    passSlotsWithoutStart();
    if (cursor != list.end() && S < P) {
      TRACE(3, "slot time gone back from " << P << " to " << S);
      keep = cursor;
      writeGranule(g);
      holdBack = true;
      cursor = list.end();
    }
  }
  if (!holdBack) {
    TRACE(1, "Output incomplete last granule [" << g << "," << g + G << ")");
    writeGranule(g);
    keep = list.end();
  }
  const size_t before = list.size();
  list.erase(list.begin(), keep);
  TRACE(0, "Slots list did have " << before << " entries, now left with " << list.size() << " entries:");
  if (TraceOverall::wants(0)) {
    for (const SlotPtr& slot : list) TRACE(0, timeInterval(*slot));
  }
}
