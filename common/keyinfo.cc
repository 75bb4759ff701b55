#include "common/keyinfo.h"

#include <algorithm>
#include <array>

#include "common/slot.h"
#include "common/utils.h"

TV_VERSION_RECORD(keyinfo_cc)

namespace {

// The key-file words of the combine kinds, indexed by kind.
constexpr std::array<const char*, 7> kComboWords = {
    "identical_match", "ignore_keepfirst", "ignore_keeplast", "number_add",
    "number_average",  "string_append",    "drop"};

constexpr std::array<const char*, 7> kComboNames = {
    "IDENTICAL_MATCH", "IGNORE_KEEPFIRST", "IGNORE_KEEPLAST", "NUMBER_ADD",
    "NUMBER_AVERAGE",  "STRING_APPEND",    "DROP"};

const std::string* field(const Slot& slot, const char* key) {
  auto it = slot.find(key);
  return it == slot.end() ? nullptr : &it->second;
}

}  // namespace

const char* comboName(ComboKind kind) {
  return kind >= 0 && kind < static_cast<int>(kComboNames.size()) ? kComboNames[kind] : "?";
}

KeyInfo::KeyInfo() {
  struct Row {
    const char* key;
    KeyType type;
    ComboKind combo;
    int level;
    bool activity;
    int position;
    const char* description;
    bool internal;
  };
  static const Row kBuiltIn[] = {
      {"DEFAULT", STRING, IGNORE_KEEPLAST, 3, false, -1, "Default behaviour for unrecognized keys", false},
      {"StartTime", DATETIME, IGNORE_KEEPFIRST, 0, false, 1, "Start time for slot", false},
      {"EndTime", DATETIME, IGNORE_KEEPLAST, 0, false, 2, "End time for slot", false},
      {"Duration", NUMBER, NUMBER_ADD, 0, false, 3, "Duration of slot", false},
      {"DurationPercent", NUMBER, NUMBER_AVERAGE, 0, false, 4, "Percentage of duration of slot", false},
      {"AppType", NUMBER, IDENTICAL_MATCH, 0, false, 5, "Application type", false},
      {"AppName", STRING, IDENTICAL_MATCH, 0, false, 6, "Application name", false},
      {"Project", STRING, IDENTICAL_MATCH, 0, false, 7, "Override project", false},
      {"HWND", STRING, IDENTICAL_MATCH, 3, false, 8, "Window ID", false},
      {"WindowText", STRING, IDENTICAL_MATCH, 3, false, 9, "Window title bar text", false},
      {"BaseURL", STRING, IDENTICAL_MATCH, 2, false, 10, "Base URL for browser", false},
      {"OutlookFolder", STRING, IDENTICAL_MATCH, 2, false, 11, "Folder for Outlook mail", false},
      {"OutlookSubject", STRING, IDENTICAL_MATCH, 3, false, 12, "Outlook mail subject", false},
      {"KeyEntry", STRING, IGNORE_KEEPLAST, 0, true, 13, "Keystrokes entered", false},
      {"MouseMsgs", NUMBER, NUMBER_ADD, 0, true, 14, "Number of mouse clicks", false},
      {"MouseMoves", NUMBER, NUMBER_ADD, 0, true, 15, "Number of mouse moves", false},
      {"Idle", STRING, DROP, 0, true, 16, "Whether slot was idle or not", true},
      {"DebugInfo", STRING, STRING_APPEND, 0, false, -1, "Debug information", false},
  };
  for (const Row& r : kBuiltIn) {
    rows_[r.key] = KeyInfoEntry{r.type, r.combo, r.level, r.activity, r.position, r.description, r.internal};
  }
  indexRows();
}

KeyInfo::KeyInfo(const std::string& keyFile) {
  SlotList lines;
  Slot::readSlotFile(keyFile, lines);
  for (const SlotPtr& line : lines) {
    const std::string* key = field(*line, "Key");
    if (key == nullptr || key->empty()) continue;
    KeyInfoEntry entry;  // a later line for the key replaces the whole row
    if (const std::string* type = field(*line, "Type")) {
      if (*type == "number") entry.type = NUMBER;
      if (*type == "datetime") entry.type = DATETIME;
    }
    if (const std::string* combo = field(*line, "Combo")) {
      for (size_t i = 0; i < kComboWords.size(); ++i) {
        if (*combo == kComboWords[i]) entry.combo = static_cast<ComboKind>(i);
      }
    }
    const std::string* level = field(*line, "SpecificityLevel");
    if (level != nullptr && !level->empty()) entry.specificityLevel = leadingInt(*level);
    if (const std::string* description = field(*line, "Description")) entry.description = *description;
    const std::string* position = field(*line, "DisplayPosition");
    if (position != nullptr && !position->empty()) entry.displayPosition = leadingInt(*position);
    if (const std::string* activity = field(*line, "ActivityIndicator")) parseYesNo(entry.activityIndicator, *activity);
    if (const std::string* internal = field(*line, "InternalOnly")) parseYesNo(entry.internalOnly, *internal);
    rows_[*key] = entry;
  }
  indexRows();
}

void KeyInfo::indexRows() {
  // At most half the buckets in use, so that a probe ends soon at a free one.
  size_t size = 16;
  while (size < 2 * rows_.size()) size *= 2;
  buckets_.assign(size, Bucket{});
  bucketMask_ = size - 1;
  for (const auto& [key, row] : rows_) {
    size_t at = keyHash(key) & bucketMask_;
    while (buckets_[at].row != nullptr) at = (at + 1) & bucketMask_;
    buckets_[at] = Bucket{key, &row};
    if (row.activityIndicator) activityKeys_.push_back(key);
  }
  firstLettersByLength_.fill(0);
  for (std::string_view key : activityKeys_) noteActivityKey(key);
  noteActivityKey("Idle");
  auto fallback = rows_.find("DEFAULT");
  default_ = fallback == rows_.end() ? nullptr : &fallback->second;
  defaultMarksActivity_ = default_ != nullptr && default_->activityIndicator;
  // Without "Idle" a slot is active when it holds a key that marks activity
  // (the DEFAULT row's keys among them), else when AppType reads 1. A
  // combination holds every key of both slots that its level does not drop;
  // AppType, kept from one of two slots of one activity, tells what it told.
  for (int level = 0; level <= 3; ++level) {
    bool keeps = true;
    for (const auto& [key, row] : rows_) {
      if (row.activityIndicator && key != "Idle" && comboOf(&row, level) == DROP) keeps = false;
    }
    const ComboKind appType = comboOf(rowOf("AppType"), level);
    keeps = keeps && (appType == IDENTICAL_MATCH || appType == IGNORE_KEEPFIRST || appType == IGNORE_KEEPLAST);
    keepsActivity_[static_cast<size_t>(level)] = keeps;
  }
}

bool KeyInfo::combinesAlike(int levelA, int levelB) const {
  for (const auto& [key, row] : rows_) {
    if (comboOf(&row, levelA) != comboOf(&row, levelB)) return false;
  }
  // Keys without a row of their own.
  return comboOf(default_, levelA) == comboOf(default_, levelB);
}

bool KeyInfo::holdsActivityIndicator(const SlotMap& keys, const std::string** idle) const {
  // Asked for every slot folded: a key whose length and first letter no
  // indicator and not "Idle" has is passed over before any comparison.
  constexpr std::string_view kIdle = "Idle";
  bool indicated = false;
  for (const auto& [key, value] : keys) {
    // Once a key marks activity, the walk goes on only for "Idle", which
    // no key starting with a later letter can be followed by.
    if (indicated && (idle == nullptr || static_cast<unsigned char>(key[0]) > 'I')) break;
    if (!mayBeActivityKey(key)) continue;
    if (idle != nullptr && key == kIdle) *idle = &value;
    if (!indicated) indicated = std::find(activityKeys_.begin(), activityKeys_.end(), key) != activityKeys_.end();
  }
  if (!indicated && defaultMarksActivity_) {
    for (const auto& entry : keys) {
      if (rows_.count(entry.first) == 0) return true;
    }
  }
  return indicated;
}

bool KeyInfo::isActivityIndicator(std::string_view key) const {
  const KeyInfoEntry* row = rowOf(key);
  return row != nullptr && row->activityIndicator;
}

bool KeyInfo::isInternalOnly(std::string_view key) const {
  const KeyInfoEntry* row = rowOf(key);
  return row != nullptr && row->internalOnly;
}

void parseYesNo(bool& flag, const std::string& word) {
  static const char* const kYes[] = {"y", "Y", "yes", "YES", "t", "T", "true", "TRUE"};
  static const char* const kNo[] = {"n", "N", "no", "NO", "f", "F", "false", "FALSE"};
  for (const char* w : kYes) {
    if (word == w) flag = true;
  }
  for (const char* w : kNo) {
    if (word == w) flag = false;
  }
}
