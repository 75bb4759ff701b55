// The import's bookkeeping: for each day whose granule file is being read,
// the moment (day_clock.h: seconds after midnight, an hour later once the
// clock went back) of the end of the last whole granule imported. Kept in the
// data folder's "TallyvaneHistory.out" as one text without a line end:
// entries "yyyymmdd_nnnnn" joined by "|", possibly led by a "|".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ImportMarks {
 public:
  struct Entry {
    int32_t day;   // yyyymmdd
    int32_t mark;  // 0..99999
  };

  // The marks of a bookkeeping text; null when it holds anything but
  // well-formed entries (an empty text holds none).
  static std::optional<ImportMarks> Parse(std::string_view text);

  // The day's mark; null when the day has no entry.
  std::optional<int32_t> Find(int32_t day) const;
  // Adds the day's entry at the end, or moves its mark in place.
  void Set(int32_t day, int32_t mark);
  void Remove(int32_t day);
  // Keeps only the entries `keep` says yes to.
  template <typename Keep>
  void RemoveUnless(Keep keep) {
    std::erase_if(entries_, [&](const Entry& entry) { return !keep(entry); });
  }
  const std::vector<Entry>& entries() const { return entries_; }

  // The bookkeeping text: the entries in order, joined by "|".
  std::string Text() const;

 private:
  std::vector<Entry> entries_;
};

// The mark of a second of the day, as the bookkeeping holds it.
int32_t ClampMark(int64_t seconds);
