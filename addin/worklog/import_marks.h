// The import's bookkeeping: for each day whose granule file is being read,
// the moment (day_clock.h: seconds after midnight, an hour later once the
// clock went back) of the end of the last whole granule imported. Kept in the
// data folder's "TallyvaneHistory.out" as one text without a line end:
// entries joined by "|", possibly led by a "|".
//
// An entry is the day "yyyymmdd", a form letter and the mark in five digits.
// Moments and times of the day differ only on a day the clock goes back, so
// an entry of such a day is written "yyyymmddm99999": it holds a moment,
// whichever profile reads it. Every other entry is "yyyymmdd_99999", as
// earlier builds wrote every entry; on a day the clock goes back that form
// was written both while marks were times of the day and once they were
// moments, and only the store that wrote it knows which.
//
// A mark past lines written after the clock was set back by more than a
// granule is a moment moved on past those lines (DayClock), by as much as
// that day's granule layout makes it; written again in another granule
// size, the day's lines get other moments. Such an entry is followed by
// "yyyymmddt99999": the time the clock read at the mark (summer time's
// hour placed, DayClock::LastClock), by which the mark is placed in the day
// written again (mark_layout.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ImportMarks {
 public:
  struct Entry {
    int32_t day;   // yyyymmdd
    int32_t mark;  // 0..99999
    // Written "m": a moment, said by the entry itself.
    bool moment_form = false;
    // What the clock read at the mark, where the mark was moved on past
    // lines written after the clock was set back; null where it reads the
    // mark itself.
    std::optional<int32_t> clock;
  };

  // The marks of a bookkeeping text; null when it holds anything but
  // well-formed entries of real days up to `last_day` (yyyymmdd): a day
  // later than that is no day the import will read, and would be kept at
  // every import. An empty text holds none.
  static std::optional<ImportMarks> Parse(std::string_view text, int32_t last_day);

  // The day's mark; null when the day has no entry.
  std::optional<int32_t> Find(int32_t day) const;
  // The day's entry; null when it has none.
  const Entry* FindEntry(int32_t day) const;
  // Adds the day's entry at the end, or moves its mark in place; either way
  // the mark is a moment, written in the form of its day, with what the
  // clock read at it when that differs.
  void Set(int32_t day, int32_t mark, std::optional<int32_t> clock = std::nullopt);
  void Remove(int32_t day);
  // Keeps only the entries `keep` says yes to.
  template <typename Keep>
  void RemoveUnless(Keep keep) {
    std::erase_if(entries_, [&](const Entry& entry) { return !keep(entry); });
    Reindex();
  }
  const std::vector<Entry>& entries() const { return entries_; }

  // The bookkeeping text: the entries in order, joined by "|".
  std::string Text() const;

 private:
  void Reindex();

  std::vector<Entry> entries_;
  std::unordered_map<int32_t, size_t> index_;  // day -> its entry
};

// The mark of a second of the day, as the bookkeeping holds it.
int32_t ClampMark(int64_t seconds);
