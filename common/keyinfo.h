// The key-information table: for every slot key, how two of its values
// combine, from which specificity level on it takes part in combining, and
// whether it marks activity or stays internal. The row "DEFAULT" holds the
// rules of keys without a row of their own; a table from a key file may lack
// it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/key_order.h"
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
  ComboKind getCombo(const std::string& key, int specificityLevel) const;
  bool isActivityIndicator(const std::string& key) const;
  bool isInternalOnly(const std::string& key) const;

  // Whether every key combines the same way at both levels, so that folding
  // slots at one gives what folding them at the other gives.
  bool combinesAlike(int levelA, int levelB) const;

  // Whether any of the keys is an activity indicator.
  bool holdsActivityIndicator(const SlotMap& keys) const;

  const std::map<std::string, KeyInfoEntry, KeyOrder>& rows() const { return rows_; }

  // getCombo for a run of keys in increasing order, walking the table
  // alongside them instead of searching it for each key.
  class Walker {
   public:
    explicit Walker(const KeyInfo& table);
    ComboKind getCombo(const std::string& key, int specificityLevel);

   private:
    const KeyInfo& table_;
    size_t next_ = 0;  // in table_.index_
  };

 private:
  const KeyInfoEntry* find(const std::string& key) const;
  static ComboKind comboOf(const KeyInfoEntry* row, int specificityLevel);
  void indexRows();

  std::map<std::string, KeyInfoEntry, KeyOrder> rows_;
  // The rows again, in a flat array for the walkers.
  std::vector<std::pair<std::string, const KeyInfoEntry*>> index_;
  const KeyInfoEntry* default_ = nullptr;  // the DEFAULT row, if any
  std::vector<std::string> activityKeys_;  // keys whose own row marks activity
  bool defaultMarksActivity_ = false;     // keys without a row mark activity
};

// Sets `flag` from a yes/no word ("y", "Y", "yes", "YES", "t", "T", "true",
// "TRUE" / "n", "N", "no", "NO", "f", "F", "false", "FALSE"); any other
// word leaves it unchanged.
void parseYesNo(bool& flag, const std::string& word);
