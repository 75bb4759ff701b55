// The keys of one granule line, read by the slot-line reader the tracker
// and the granularizer use, with the import's choices: a key given twice
// keeps its first value, values have their XML escapes undone, and a key
// the line lacks reads "None".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/slot_map.h"

class SlotFields {
 public:
  // The line's keys; null when the line is not one whole slot element (a
  // last line the granularizer has not finished writing, text before the
  // slot, a second slot) or holds no keys.
  static std::optional<SlotFields> Read(std::string_view line, std::string unknown = "None");
  // The line with each value longer than the bound the tracker writes with
  // cut as the granularizer now cuts it (common/value_bound.h); the rest of
  // the line as it stands. A line of an older file may hold a value of any
  // length: cut as it is read, it costs the import no more than any other.
  static std::string Bounded(std::string line);
  // For tests: keys given as they are.
  SlotFields(SlotMap keys, std::string unknown = "None") : keys_(std::move(keys)), unknown_(std::move(unknown)) {}

  // The value; the unknown text when the line lacks the key.
  const std::string& Text(std::string_view key) const;
  bool Has(std::string_view key) const { return keys_.count(key) != 0; }

 private:
  SlotMap keys_;
  std::string unknown_;
};
