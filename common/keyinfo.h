// The key-information table: for every slot key, how two of its values
// combine, from which specificity level on it takes part in combining, and
// whether it marks activity or stays internal. The row "DEFAULT" holds the
// rules of keys without a row of their own; a table from a key file may lack
// it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/key_order.h"
#include "common/slot_map.h"
#include "common/version.h"

TV_VERSION_RECORD(keyinfo_h)

enum KeyType { STRING = 0, DATETIME = 1, NUMBER = 2 };

enum ComboKind {
  IDENTICAL_MATCH = 0,   // combine only when equal; keep the value
  IGNORE_KEEPFIRST = 1,  // first value, or the second where the first is empty
  IGNORE_KEEPLAST = 2,   // second value, or the first where the second is empty
  NUMBER_ADD = 3,        // sum
  NUMBER_AVERAGE = 4,    // average weighted by the slots' lengths
  STRING_APPEND = 5,     // first followed by second
  DROP = 6,              // left out of the result
};

// The enumerator's name ("IDENTICAL_MATCH"), for traces.
const char* comboName(ComboKind kind);

struct KeyInfoEntry {
  KeyType type = STRING;
  ComboKind combo = IDENTICAL_MATCH;
  int specificityLevel = 0;  // below this level the key is dropped
  bool activityIndicator = false;
  int displayPosition = 999;
  std::string description;
  bool internalOnly = false;  // never written in a text form of a slot
};

class KeyInfo {
 public:
  // The built-in table (18 rows).
  KeyInfo();
  // The table of a key file: one slot line per key, fields "Key", "Type",
  // "Combo", "SpecificityLevel", "Description", "DisplayPosition",
  // "ActivityIndicator", "InternalOnly". Raises MessageError "Failed to open "
  // + name when the file cannot be opened.
  explicit KeyInfo(const std::string& keyFile);
  KeyInfo(const KeyInfo&) = delete;  // holds a pointer into its own rows
  KeyInfo& operator=(const KeyInfo&) = delete;

  // The key's combine kind at a level: the row's kind at or above its level,
  // DROP below; without a row the DEFAULT row's; without either
  // IDENTICAL_MATCH from level 3 up and DROP below.
  ComboKind getCombo(std::string_view key, int specificityLevel) const { return comboOf(rowOf(key), specificityLevel); }
  bool isActivityIndicator(std::string_view key) const;
  bool isInternalOnly(std::string_view key) const;

  // The key's own row, else the DEFAULT row, else null.
  const KeyInfoEntry* rowOf(std::string_view key) const {
    for (size_t at = keyHash(key) & bucketMask_;; at = (at + 1) & bucketMask_) {
      const Bucket& bucket = buckets_[at];
      if (bucket.row == nullptr) return default_;
      if (sameText(bucket.key, key)) return bucket.row;
    }
  }
  // The combine kind of a row that rowOf gave, at a level.
  static ComboKind comboOf(const KeyInfoEntry* row, int specificityLevel) {
    if (row == nullptr) return specificityLevel >= 3 ? IDENTICAL_MATCH : DROP;
    return specificityLevel >= row->specificityLevel ? row->combo : DROP;
  }
  // The lowest level from which comboOf gives IDENTICAL_MATCH for the row
  // (it does at every level above up to 3), or 4 when at none of 0 to 3.
  static int identicalFrom(const KeyInfoEntry* row) {
    if (row == nullptr) return 3;
    if (row->combo != IDENTICAL_MATCH) return 4;
    return std::clamp(row->specificityLevel, 0, 4);
  }

  // Whether every key combines the same way at both levels, so that folding
  // slots at one gives what folding them at the other gives.
  bool combinesAlike(int levelA, int levelB) const;
  // Whether two slots of one activity that hold no "Idle" key always combine
  // at the level (0 to 3) into a slot of that activity: no key that marks
  // activity is dropped there, and AppType keeps one of the two values.
  bool combiningKeepsActivity(int level) const {
    return level >= 0 && level <= 3 && keepsActivity_[static_cast<size_t>(level)];
  }

  // Whether any of the keys is an activity indicator. idle, when given, is
  // set to the value of the "Idle" key when the keys hold it (found on the
  // same walk).
  bool holdsActivityIndicator(const SlotMap& keys, const std::string** idle = nullptr) const;

  const std::map<std::string, KeyInfoEntry, KeyOrder>& rows() const { return rows_; }

  // Mixes the length and the first and last eight bytes: keys are short, and
  // the rows' keys differ there. Equal keys hash alike, which is all a probe
  // or a filter needs; the key itself decides.
  static uint64_t keyHash(std::string_view key) {
    uint64_t head = 0, tail = 0;
    const size_t n = key.size();
    if (n >= 8) {
      std::memcpy(&head, key.data(), 8);
      std::memcpy(&tail, key.data() + n - 8, 8);
    } else {
      for (size_t i = 0; i < n; ++i) head = head << 8 | static_cast<unsigned char>(key[i]);
    }
    const uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
    return h ^ (h >> 29);
  }

 private:
  void indexRows();
  // A filter on the keys holdsActivityIndicator looks at: for each length
  // below 32, a bit for each first letter (its low six bits) that an
  // activity key or "Idle" of that length has. Longer keys always pass.
  void noteActivityKey(std::string_view key) {
    if (!key.empty() && key.size() < firstLettersByLength_.size()) {
      firstLettersByLength_[key.size()] |= uint64_t{1} << (static_cast<unsigned char>(key[0]) & 63);
    }
  }
  bool mayBeActivityKey(std::string_view key) const {
    if (key.empty() || key.size() >= firstLettersByLength_.size()) return true;
    return (firstLettersByLength_[key.size()] >> (static_cast<unsigned char>(key[0]) & 63) & 1) != 0;
  }

  std::map<std::string, KeyInfoEntry, KeyOrder> rows_;
  // The rows again, in an open-addressed hash table: the granularizer asks
  // for the row of every key of every slot it folds, and a probe costs less
  // than a search of the map.
  struct Bucket {
    std::string_view key;  // into rows_
    const KeyInfoEntry* row = nullptr;  // null for a free bucket
  };
  std::vector<Bucket> buckets_;
  size_t bucketMask_ = 0;
  const KeyInfoEntry* default_ = nullptr;  // the DEFAULT row, if any
  std::vector<std::string> activityKeys_;  // keys whose own row marks activity, in key order
  std::array<uint64_t, 32> firstLettersByLength_{};
  bool defaultMarksActivity_ = false;     // keys without a row mark activity
  std::array<bool, 4> keepsActivity_{};   // combiningKeepsActivity per level
};

// Sets `flag` from a yes/no word ("y", "Y", "yes", "YES", "t", "T", "true",
// "TRUE" / "n", "N", "no", "NO", "f", "F", "false", "FALSE"); any other
// word leaves it unchanged.
void parseYesNo(bool& flag, const std::string& word);
