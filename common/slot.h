// The slot: the one record of activity data in the system (a sample of the
// foreground window, a run of samples folded together, an e-mail record, a
// line of a key file, a record of a granule). It is an ordered map from key
// to value text and nothing else; the map's own operations are its
// interface. An absent key differs from a key with an empty value.
//
// Value conventions (kept by writers, not enforced): numbers and times are
// decimal text, window handles lower-case hexadecimal; in files a time is
// seconds since local midnight.
//
// Two text forms, one line each:
//   pipe: "|" then key ":" value "|" per key -  StartTime, EndTime, then the
//         other keys in key order; '|' and line feeds in a value become
//         blanks. Slot files, e-mail record files and key files.
//   XML:  "<slot>" then "<key>value</key>" per key - StartTime, EndTime, an
//         optional extra element, the other keys in key order; '&' and '<'
//         escaped. Granule files.
// Internal-only keys of the current key table ("Idle") are written in
// neither form.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/key_order.h"
#include "common/keyinfo.h"
#include "common/recycling_allocator.h"
#include "common/slot_map.h"
#include "common/version.h"

TV_VERSION_RECORD(slot_h)

class Slot;
typedef boost::shared_ptr<Slot> SlotPtr;
// Lists of slots are made and dropped node by node as a day is folded: their
// nodes come from spares.
typedef std::list<SlotPtr, RecyclingAllocator<SlotPtr>> SlotList;
typedef std::shared_ptr<const KeyInfo> KeyInfoPtr;

class Slot : public SlotMap {
 public:
  Slot() = default;
  // Builds the slot from one line of either text form; never fails: text
  // that does not follow the forms yields fewer keys or none.
  explicit Slot(std::string_view line);

  void setNumber(const std::string& key, int64_t n);   // decimal text
  void setHexNumber(const std::string& key, int32_t n);  // 32-bit pattern, lower-case hex

  // The times, by the leading-integer reading. A missing key raises
  // MessageError "Failed to find StartTime for slot" (EndTime likewise).
  int64_t getStartTime() const;
  int64_t getEndTime() const;
  // "Duration" when present, else EndTime - StartTime, 0 when negative.
  int64_t getDuration() const;
  // Like the accessors, without raising: false when the key is missing.
  bool findStartTime(int64_t& time) const;
  bool findEndTime(int64_t& time) const;

  // Restricts the slot to [from, to): sets StartTime from, EndTime to and
  // Duration the seconds of the slot inside (0 without both times; negative
  // for a slot that ends before from).
  void clip(int64_t from, int64_t to);

  // Whether the slot shows the user active: "Idle" decides when present
  // ("N"/"n" is active); else any activity-indicator key; else AppType 1 on
  // Vista or later.
  bool isActive() const;
  // Under a table the caller holds; rows, when given, hold the table's row
  // (KeyInfo::rowOf) of each key in order.
  bool isActive(const KeyInfo& table, const KeyInfoEntry* const* rows = nullptr) const;

  // Appends the slots of the lines from the stream's position to its end and
  // leaves the stream at the end of the last complete line, so a later call
  // reads the lines appended in between. A last line without its line feed
  // (still being written) is left for the next call, unless
  // takeUnterminatedLine, when the file is known to be complete. Raises
  // MessageError "slot stream is not open".
  static void readSlotFile(std::ifstream& stream, SlotList& list, bool takeUnterminatedLine = false);
  // Reads a whole file. Raises MessageError "Failed to open " + name.
  static void readSlotFile(const std::string& fileName, SlotList& list);

  // Makes the built-in table (no file) or a key file's table the current
  // one. The new table is built first: when the file cannot be read the
  // error is raised and the previous table stays current.
  static void setKeyFile(const std::optional<std::string>& keyFile);
  // The current table, held by the caller for the length of one operation;
  // the built-in table when none was set.
  static KeyInfoPtr keyInfo();

  // Whether a and b combine at the level; when ab holds a slot the combined
  // keys are assigned into it (ab may be a fresh slot, a or b). With
  // checkActivity, slots of different activity never combine. A false
  // result may leave part of the combination in ab.
  static bool combineSlots(SlotPtr a, SlotPtr b, SlotPtr ab, bool checkActivity, int specificityLevel);
  // The granularizer's untraced fold: combineSlots(a, b, none, true, level)
  // under the given table, with b's activity known; with becomeCombination
  // a slot that combines then holds what a fresh result slot would (a is
  // left as it was otherwise). REQUIRES for becomeCombination: nothing else
  // relies on a's old content. activeA, when given, is a's activity, which
  // is then not worked out again. rowsOfB, when given, holds the table's
  // row (KeyInfo::rowOf) of each of b's keys in order.
  static bool foldTogether(Slot& a, const Slot& b, int specificityLevel, bool activeB, bool becomeCombination,
                           const KeyInfo& table, std::optional<bool> activeA = std::nullopt,
                           const KeyInfoEntry* const* rowsOfB = nullptr);
  // Reduces every inactive slot of the list to its times and "Idle" "Y". A
  // slot without both times is left as it is (traced).
  static void anonymizeIdle(SlotList& slots);
  // The same for this slot alone, under a table the caller holds.
  void anonymizeIfIdle(const KeyInfo& table);

  // True when both slots hold the key with byte-equal values.
  static bool checkMatch(const SlotPtr& a, const SlotPtr& b, const std::string& key);
  // Gives every slot holding `key` the keys of the latest extra that starts
  // at or before the slot's end, when that extra has the same value of key.
  // Both lists in the order they were written, which is time order but
  // where the clock went back: each run of slots between two set-backs is
  // lined up alone, with the extras written before the next run began. The
  // extras are not changed.
  static void addExtraInfo(SlotList& slots, const SlotList& extras, const std::string& key);
  // Takes every key of the extra but its times.
  void giveExtraInfo(const Slot& extra);
};

// What addExtraInfo would give the slots of the stream's lines (from its
// position to its end, a last line without line feed included), found
// without building them: for each line the extra whose keys its slot takes,
// or null. Leaves the stream at its end (see forEachLine).
std::vector<const Slot*> lineUpExtraInfo(std::istream& lines, const SlotList& extras, const std::string& key);

// The pipe form without a line end.
std::ostream& operator<<(std::ostream& out, const Slot& slot);
// Each slot in pipe form, followed by a line feed and a flush.
std::ostream& operator<<(std::ostream& out, const SlotList& list);

typedef std::pair<std::string, std::string> SlotExtraPair;
// The XML form with its line feed, then a flush.
void writeXml(std::ostream& out, const Slot& slot, const SlotExtraPair* extra = nullptr);

// True when a sorts before b: the later StartTime first, then the longer
// duration. Raises the StartTime error for a slot without it.
bool laterFirst(const Slot& a, const Slot& b);

// Whether the current key table marks the key internal-only.
bool isInternalOnlyKey(const std::string& key);
