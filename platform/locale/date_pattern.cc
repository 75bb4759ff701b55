/*
 * Turns two pattern syntaxes into one flat list of fields and literal text, keeps compiled lists
 * per thread, and renders a date through a list. CompileLocalePicture reads the locale letters.
 * CompileFixedPattern reads the case-insensitive fixed syntax and settles "m" and the hour form
 * only after the whole text is read. Both merge adjacent literal text into one part. The cached
 * entry points key compiled lists by their text and drop them all when a different locale object
 * arrives. Render walks the parts in order, writing numbers through AppendPadded and names from
 * the locale's arrays.
 */
#include "platform/locale/date_pattern.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace platform::locale {
namespace {

// Length of the run of identical characters starting at `i`, so at least 1; `i` must be inside
// `s`.
size_t RunLength(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && s[i + n] == s[i]) ++n;
  return n;
}

void AddLiteral(Pattern& p, std::string_view text) {
  // Adjacent literals are joined, so "M/d" compiles to three parts and not more. Indexes of parts
  // already added never shift.
  if (!p.empty() && p.back().field == Field::kLiteral) {
    p.back().text += text;
  } else {
    p.push_back({Field::kLiteral, std::string(text)});
  }
}

void Add(Pattern& p, Field f) { p.push_back({f, {}}); }

// Maps a run length of 1, 2, ... to the matching entry of `by_count`. A length of zero or beyond
// the list throws, e.g. "ddddd" in a fixed pattern.
Field Pick(size_t count, std::initializer_list<Field> by_count, std::string_view what) {
  if (count == 0 || count > by_count.size()) throw std::invalid_argument("bad date pattern field: " + std::string(what));
  return *(by_count.begin() + (count - 1));
}

// `value` in decimal, zeros put in front up to `width` characters, written
// straight onto `out`: a date is rendered for every line of the debug log.
void AppendPadded(std::string& out, int value, int width = 1) {
  // Example: value 7 with width 2 gives "07"; value 2024 with width 2 gives "2024", because the
  // width only pads and never cuts.
  std::string_view sign = value < 0 ? "-" : "";
  // Digits from the last, of the value's magnitude (also the most negative).
  char digits[12];
  int count = 0;
  // Unsigned subtraction gives the magnitude even for the most negative int, whose negation as an
  // int would overflow; 10 digits fit in the buffer.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  // The sign counts toward the width, and the zeros go in before the sign.
  const int length = count + static_cast<int>(sign.size());
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out += sign;
  while (count > 0) out += digits[--count];
}

bool IsHour(Field f) {
  return f == Field::kHour12 || f == Field::kHour12Padded || f == Field::kHour24 || f == Field::kHour24Padded;
}

// Fixed patterns: "m" is a month unless it follows an hour or precedes a
// second (literals in between do not count).
void ResolveMinutes(Pattern& p, const std::vector<size_t>& ambiguous) {
  // Only the nearest field before and the nearest field after are looked at. For "h:mm", Hour24
  // comes before Month2, so it becomes Minute2. For "mm:ss", Second2 follows, so it becomes
  // Minute2. For "mm/dd", it stays a month.
  for (size_t at : ambiguous) {
    bool minute = false;
    for (size_t j = at; j-- > 0;) {
      if (p[j].field == Field::kLiteral) continue;
      minute = IsHour(p[j].field);
      break;
    }
    for (size_t j = at + 1; !minute && j < p.size(); ++j) {
      if (p[j].field == Field::kLiteral) continue;
      minute = p[j].field == Field::kSecond || p[j].field == Field::kSecond2;
      break;
    }
    // Only Month and Month2 are ever recorded as ambiguous, so this maps each to its minute
    // counterpart.
    if (minute) p[at].field = p[at].field == Field::kMonth ? Field::kMinute : Field::kMinute2;
  }
}

}  // namespace

Pattern CompileLocalePicture(std::string_view s) {
  Pattern p;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // An unterminated quote takes the rest of the text as literal.
    if (c == '\'') {
      // 'quoted text'; '' inside or outside quotes is one quote.
      size_t j = i + 1;
      std::string text;
      while (j < s.size()) {
        if (s[j] == '\'' && j + 1 < s.size() && s[j + 1] == '\'') {
          text += '\'';
          j += 2;
        } else if (s[j] == '\'') {
          break;
        } else {
          text += s[j++];
        }
      }
      // Two quotes in a row outside quoted text stop the loop at once with nothing collected; they
      // stand for a single quote.
      if (j == i + 1 && j < s.size()) text = "'";
      AddLiteral(p, text);
      // Steps past the closing quote, but not past the end when no closing quote was found.
      i = std::min(j + 1, s.size());
      continue;
    }
    size_t n = RunLength(s, i);
    std::string_view run = s.substr(i, n);
    switch (c) {
      // Runs longer than four letters are read as four, so "ddddd" is the full day name here and
      // does not throw.
      case 'd': Add(p, Pick(std::min<size_t>(n, 4), {Field::kDay, Field::kDay2, Field::kDayAbbreviation, Field::kDayName}, run)); break;
      case 'M': Add(p, Pick(std::min<size_t>(n, 4), {Field::kMonth, Field::kMonth2, Field::kMonthAbbreviation, Field::kMonthName}, run)); break;
      // A run of three or more y letters reads as the four-digit year.
      case 'y': Add(p, n == 1 ? Field::kYearShort : n == 2 ? Field::kYear2 : Field::kYear4); break;
      case 'h': Add(p, n == 1 ? Field::kHour12 : Field::kHour12Padded); break;
      case 'H': Add(p, n == 1 ? Field::kHour24 : Field::kHour24Padded); break;
      case 'm': Add(p, n == 1 ? Field::kMinute : Field::kMinute2); break;
      case 's': Add(p, n == 1 ? Field::kSecond : Field::kSecond2); break;
      case 't': Add(p, n == 1 ? Field::kAmPmInitial : Field::kAmPm); break;
      case 'g': break;  // the era: none in the Gregorian calendar
      default: AddLiteral(p, run); break;
    }
    i += n;
  }
  return p;
}

// Letters are matched without regard to case. Hours compile as 24-hour at first and are switched
// to 12-hour at the end if any AM/PM or A/P appears, wherever it stands in the pattern.
Pattern CompileFixedPattern(std::string_view s, const Locale& locale) {
  Pattern p;
  std::vector<size_t> ambiguous;
  bool twelve_hour = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) end = s.size();
      AddLiteral(p, s.substr(i + 1, end - i - 1));
      i = std::min(end + 1, s.size());
      continue;
    }
    // A trailing backslash with nothing after it is not handled here; it falls to the default case
    // and stays as literal text.
    if (c == '\\' && i + 1 < s.size()) {
      AddLiteral(p, s.substr(i + 1, 1));
      i += 2;
      continue;
    }
    // Only "AM/PM" or "am/pm" exactly is a field. A mixed-case form such as "Am/Pm" falls through
    // to become literal text.
    if (lower == 'a' && (s.substr(i, 5) == "AM/PM" || s.substr(i, 5) == "am/pm")) {
      Add(p, Field::kAmPm);
      twelve_hour = true;
      i += 5;
      continue;
    }
    if (lower == 'a' && (s.substr(i, 3) == "A/P" || s.substr(i, 3) == "a/p")) {
      Add(p, Field::kAmPmInitial);
      twelve_hour = true;
      i += 3;
      continue;
    }
    size_t n = 1;
    while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == lower) ++n;
    std::string_view run = s.substr(i, n);
    switch (lower) {
      case 'd': Add(p, Pick(n, {Field::kDay, Field::kDay2, Field::kDayAbbreviation, Field::kDayName}, run)); break;
      case 'm':
        Add(p, Pick(n, {Field::kMonth, Field::kMonth2, Field::kMonthAbbreviation, Field::kMonthName}, run));
        // The index of the part just added is recorded. It stays valid, because later literals
        // merge or append and never shift earlier parts.
        if (n <= 2) ambiguous.push_back(p.size() - 1);
        break;
      case 'y':
        // Unlike locale pictures, only two or four y letters are valid here.
        if (n != 2 && n != 4) throw std::invalid_argument("bad date pattern field: " + std::string(run));
        Add(p, n == 2 ? Field::kYear2 : Field::kYear4);
        break;
      case 'h': Add(p, Pick(n, {Field::kHour24, Field::kHour24Padded}, run)); break;
      case 'n': Add(p, Pick(n, {Field::kMinute, Field::kMinute2}, run)); break;
      case 's': Add(p, Pick(n, {Field::kSecond, Field::kSecond2}, run)); break;
      // Each "/" or ":" in the run becomes the locale's separator, so the separators are fixed
      // into the compiled pattern.
      case '/':
        for (size_t k = 0; k < n; ++k) AddLiteral(p, locale.date_separator);
        break;
      case ':':
        for (size_t k = 0; k < n; ++k) AddLiteral(p, locale.time_separator);
        break;
      default: AddLiteral(p, run); break;
    }
    i += n;
  }
  // Resolution runs after the loop, because a seconds field that follows an "m" is only known once
  // the whole pattern has been read.
  ResolveMinutes(p, ambiguous);
  if (twelve_hour) {
    for (auto& part : p) {
      if (part.field == Field::kHour24) part.field = Field::kHour12;
      if (part.field == Field::kHour24Padded) part.field = Field::kHour12Padded;
    }
  }
  return p;
}

namespace {

// Looks a text up without making a string of it.
struct TextHash {
  using is_transparent = void;
  // With is_transparent here and std::equal_to<> in the map, find() takes a string_view directly.
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using Compiled = std::unordered_map<std::string, std::shared_ptr<const Pattern>, TextHash, std::equal_to<>>;

// More than the locale's pictures and the patterns written in code; a
// thread that meets more starts over rather than grow.
constexpr size_t kMostKept = 64;

// Locale pictures and fixed patterns live in separate maps, because the same text means different
// things in each syntax ("m" is always a minute in a picture).
struct ThreadCache {
  std::shared_ptr<const Locale> locale;  // the one the patterns were compiled under
  Compiled pictures;
  Compiled fixed;
};

template <typename Compile>
std::shared_ptr<const Pattern> Cached(const std::shared_ptr<const Locale>& locale, Compiled ThreadCache::*which,
                                      std::string_view text, Compile compile) {
  // Each thread has its own cache, so no lock is taken.
  thread_local ThreadCache cache;
  // The comparison is by object identity: an equal locale held in a new object still resets both
  // maps. Fixed patterns hold that locale's separators.
  if (cache.locale != locale) {
    cache.pictures.clear();
    cache.fixed.clear();
    cache.locale = locale;
  }
  Compiled& kept = cache.*which;
  if (auto found = kept.find(text); found != kept.end()) return found->second;
  // If compile throws, the exception leaves before anything is stored.
  auto pattern = std::make_shared<const Pattern>(compile());
  // When full, the map is emptied rather than trimmed; callers still hold their own shared_ptr, so
  // patterns already returned stay valid.
  if (kept.size() >= kMostKept) kept.clear();
  kept.emplace(std::string(text), pattern);
  return pattern;
}

}  // namespace

std::shared_ptr<const Pattern> CachedLocalePicture(const std::shared_ptr<const Locale>& locale,
                                                   std::string_view picture) {
  return Cached(locale, &ThreadCache::pictures, picture, [&] { return CompileLocalePicture(picture); });
}

std::shared_ptr<const Pattern> CachedFixedPattern(const std::shared_ptr<const Locale>& locale,
                                                  std::string_view pattern) {
  // The locale is dereferenced only when compiling, when the text is not already kept.
  return Cached(locale, &ThreadCache::fixed, pattern, [&] { return CompileFixedPattern(pattern, *locale); });
}

std::string Render(const Pattern& pattern, Date date, const Locale& l) {
  DateParts d = Split(date);
  // 12-hour clock: hour 0 gives 12, 12 gives 12, 13 gives 1.
  int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  const std::string& designator = d.hour < 12 ? l.am : l.pm;
  std::string out;
  for (const auto& part : pattern) {
    switch (part.field) {
      case Field::kLiteral: out += part.text; break;
      case Field::kDay: AppendPadded(out, d.day); break;
      case Field::kDay2: AppendPadded(out, d.day, 2); break;
      // The Sunday-first name arrays are indexed with Weekday(date) - 1.
      case Field::kDayAbbreviation: out += l.day_abbreviations[Weekday(date) - 1]; break;
      case Field::kDayName: out += l.day_names[Weekday(date) - 1]; break;
      case Field::kMonth: AppendPadded(out, d.month); break;
      case Field::kMonth2: AppendPadded(out, d.month, 2); break;
      case Field::kMonthAbbreviation: out += l.month_abbreviations[d.month - 1]; break;
      case Field::kMonthName: out += l.month_names[d.month - 1]; break;
      // The year is taken modulo 100: 2005 renders "5" here and "05" for kYear2.
      case Field::kYearShort: AppendPadded(out, d.year % 100); break;
      case Field::kYear2: AppendPadded(out, d.year % 100, 2); break;
      case Field::kYear4: AppendPadded(out, d.year, 4); break;
      case Field::kHour12: AppendPadded(out, hour12); break;
      case Field::kHour12Padded: AppendPadded(out, hour12, 2); break;
      case Field::kHour24: AppendPadded(out, d.hour); break;
      case Field::kHour24Padded: AppendPadded(out, d.hour, 2); break;
      case Field::kMinute: AppendPadded(out, d.minute); break;
      case Field::kMinute2: AppendPadded(out, d.minute, 2); break;
      case Field::kSecond: AppendPadded(out, d.second); break;
      case Field::kSecond2: AppendPadded(out, d.second, 2); break;
      // This writes the first byte of the designator, or nothing when the designator is empty.
      case Field::kAmPmInitial: out += designator.substr(0, 1); break;
      case Field::kAmPm: out += designator; break;
    }
  }
  return out;
}

}  // namespace platform::locale
