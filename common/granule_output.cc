// Choosing and writing the records of a complete granule.
#include <algorithm>
#include <boost/make_shared.hpp>
#include <vector>

#include "common/granule.h"
#include "common/message_error.h"
#include "common/settings.h"
#include "common/trace.h"

TV_VERSION_RECORD(granule_output_cc)

namespace {

const SlotExtraPair kContinuation("Continuation", "1");
const SlotExtraPair kDetail("Detail", "1");

struct RankedSlot {
  SlotPtr slot;
  int64_t start;
  int64_t duration;
};

// The level list in laterFirst order (stable): as every slot of a granule
// starts at its start, the longest first. A slot without its times cannot be
// ranked; it is traced and left out.
std::vector<RankedSlot> rank(const SlotList& levelList) {
  std::vector<RankedSlot> ranked;
  ranked.reserve(levelList.size());
  for (const SlotPtr& slot : levelList) {
    try {
      ranked.push_back({slot, slot->getStartTime(), slot->getDuration()});
    } catch (const std::exception& e) {
      TRACE_AS("[granularize]", "outputGranule", 3, "slot left out of the granule: " << e.what());
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const RankedSlot& a, const RankedSlot& b) {
    return a.start != b.start ? a.start > b.start : a.duration > b.duration;
  });
  return ranked;
}

// combineSlots with the activity test, for a record that a key table may have
// stripped of its times (a level that drops StartTime): a weighted average
// cannot read them, and such a record is passed over instead of ending the
// run.
bool combinesWith(const SlotPtr& first, const SlotPtr& second, const SlotPtr& result, int level) {
  try {
    return Slot::combineSlots(first, second, result, true, level);
  } catch (const MessageError& e) {
    TRACE_AS("[granularize]", "outputGranule", 3, "slot passed over: " << e.what());
    return false;
  }
}

}  // namespace

std::string timeInterval(const Slot& slot) {
  int64_t start = 0, end = 0;
  bool hasStart = slot.findStartTime(start);
  bool hasEnd = slot.findEndTime(end);
  return "[" + (hasStart ? std::to_string(start) : "?") + "," + (hasEnd ? std::to_string(end) : "?") + ")";
}

void nextSpecificityLevel(int& level) { level = level >= 0 && level <= 3 ? level + 1 : 3; }

SlotList& previousPrimaries() {
  static SlotList* primaries = new SlotList;  // lives until the process ends
  return *primaries;
}

namespace {

// The end of the last granule that wrote lines, process-wide like the
// previous primaries; -1 before any. A granule ending there again repeats
// its period: the clock went back into it and it was sampled again.
int64_t& lastWrittenEnd() {
  static int64_t end = -1;
  return end;
}

// A line of no length at the granule's start. The granule's lines share
// their times with the earlier granule's, and a reader that has taken those
// could not tell the new ones from them: this line, going back in time,
// tells it that what follows was sampled after the clock went back.
void writeStepBack(std::ostream& out, int64_t g) {
  Slot stepBack;
  stepBack.setNumber("StartTime", g);
  stepBack.setNumber("EndTime", g);
  writeXml(out, stepBack);
}

}  // namespace

void forgetPreviousGranules() {
  previousPrimaries().clear();
  forgetLastWrittenGranule();
}

std::map<int64_t, SlotList>& granulesLeftAtSteps() {
  static auto* granules = new std::map<int64_t, SlotList>;  // lives until the process ends
  return *granules;
}

void forgetLastWrittenGranule() {
  lastWrittenEnd() = -1;
  granulesLeftAtSteps().clear();
}

bool isContinuation(SlotList& previous, SlotPtr& s) {
  TRACE_FUNCTION("[granularize]", "isContinuation");
  for (const SlotPtr& q : previous) {
    SlotPtr combined = boost::make_shared<Slot>();
    if (!combinesWith(q, s, combined, granularizerSettings.specificityLevel)) continue;
    int64_t previousEnd, start;
    if (!q->findEndTime(previousEnd) || !s->findStartTime(start) || previousEnd != start) continue;
    TRACE(0, "new slot " << timeInterval(*s) << " is a continuation of previous primary slot " << timeInterval(*q));
    s = combined;
    return true;
  }
  return false;
}

void outputGranule(LevelLists& lists, int topLevel, int64_t g, int64_t G, std::ostream& out, const SlotList* booked) {
  TRACE_FUNCTION("[granularize]", "outputGranule");
  const GranularizerSettings& settings = granularizerSettings;
  const int top = std::min(topLevel, 3);
  std::array<int64_t, 4> levelDuration{};
  std::array<SlotList, 4> primaries;
  SlotList details;

  for (int level = 0; level <= top; nextSpecificityLevel(level)) {
    TRACE(1, "calculate results for specificity level " << level);
    const int64_t limit = int64_t{settings.maxSlotsPerGranule} + (level == top ? settings.secondSlotsPerGranule : 0);
    int64_t total = 0;
    int64_t accepted = 0;
    for (const RankedSlot& ranked : rank(lists[level])) {
      const int64_t d = ranked.duration;
      if (accepted >= limit ||
          static_cast<double>(total) / G > settings.granuleCoveredThresholdPercent / 100.0) {
        TRACE(1, "  slot ignored (and all further slots), duration " << d);
        break;
      }
      if (static_cast<double>(d) / G < settings.granuleSlotInsignificantPercent / 100.0) {
        TRACE(1, "  teeny slot ignored, duration " << d);
      } else if (settings.dropIdle && !ranked.slot->isActive()) {
        TRACE(1, "  inactive slot ignored, duration " << d);
      } else {
        ++accepted;
        if (accepted <= settings.maxSlotsPerGranule) {
          levelDuration[level] += d;
          primaries[level].push_back(ranked.slot);
          TRACE(1, "  slot would be output, duration " << d);
        }
        if (level == top) {
          details.push_back(ranked.slot);
          TRACE(1, "  (also, slot would be output as detail, duration " << d << ")");
        }
      }
      total += d;
    }
  }

  // The level whose primaries, weighted, cover the most; ties go higher.
  double best = 0.0;
  int chosen = 0;
  for (int level = 0; level <= top; nextSpecificityLevel(level)) {
    double scaled = static_cast<double>(levelDuration[level]) * settings.specificityScaleFactor[level];
    TRACE(1, "specificity level[" << level << "] would output duration " << levelDuration[level]
                                  << " which scales up to " << scaled);
    if (best <= scaled) {
      chosen = level;
      best = scaled;
    }
  }

  if (booked != nullptr) {
    const auto isBooked = [booked](const SlotPtr& p) {
      return std::any_of(booked->begin(), booked->end(),
                         [&p](const SlotPtr& b) { return Slot::checkMatch(b, p, "AppName"); });
    };
    primaries[chosen].remove_if(isBooked);
    if (primaries[chosen].empty()) best = 0;
  }
  SlotList newPrimaries;
  if (best > 0) {
    TRACE(1, "output the " << primaries[chosen].size() << " contents for specificity level " << chosen);
    if (lastWrittenEnd() == g + G) {
      TRACE(2, "granule [" << g << "," << g + G << ") written again after the clock went back");
      writeStepBack(out, g);
    }
    lastWrittenEnd() = g + G;
    for (SlotPtr p : primaries[chosen]) {
      p->setNumber("Specificity", chosen);
      TRACE(0, "  " << *p);
      bool continues = isContinuation(previousPrimaries(), p);
      writeXml(out, *p, continues ? &kContinuation : nullptr);
      newPrimaries.push_back(p);
    }
    if (chosen <= settings.secondSlotsLevel && chosen < top) {
      TRACE(1, "output the " << details.size() << " detailed contents for top specificity level " << top);
      for (const SlotPtr& d : details) {
        for (const SlotPtr& p : newPrimaries) {
          // Only the answer counts; a traced test also shows the combination.
          const SlotPtr shown = TraceOverall::wants(0) ? boost::make_shared<Slot>() : SlotPtr();
          if (!combinesWith(p, d, shown, chosen)) continue;
          TRACE(0, "  " << *d);
          writeXml(out, *d, &kDetail);
        }
      }
    }
  }
  previousPrimaries() = newPrimaries;
  for (int level = 0; level <= top; nextSpecificityLevel(level)) lists[level].clear();
}
