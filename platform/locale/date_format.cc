/*
 * Formats dates through pictures that are parsed once, cached per locale (CachedLocalePicture,
 * CachedFixedPattern) and drawn with Render. FormatDate by form first looks in a per-thread ring
 * of the four latest results, keyed on the locale object itself, the date and the form. Each new
 * text is stored there, overwriting the oldest. Names, separators and the first day of the week
 * are read straight from the locale in force.
 */
#include "platform/locale/date_format.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/locale/date_pattern.h"
#include "platform/locale/locale.h"
#include "platform/locale/rounding.h"

namespace platform::locale {
namespace {

std::string FormatWithPicture(Date date, const std::string& picture, const std::shared_ptr<const Locale>& l) {
  return Render(*CachedLocalePicture(l, picture), date, *l);
}

// The texts of the dates formatted last in a form: a log line often names
// the moments the line before it named.
class RecentForms {
 public:
  const std::string* Find(const std::shared_ptr<const Locale>& l, Date date, DateForm form) const {
    for (const Formatted& f : kept_) {
      // Locales match by shared_ptr identity, not by content, so an equal locale in a new object
      // is not found.
      if (f.locale == l && f.date == date && f.form == form) return &f.text;
    }
    return nullptr;
  }
  const std::string& Keep(std::shared_ptr<const Locale> l, Date date, DateForm form, std::string text) {
    // Slots are reused round-robin: the fifth text kept overwrites the first.
    Formatted& f = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    // The locale is held, so that another one made later at its address is
    // never taken for it.
    f = {std::move(l), date, form, std::move(text)};
    return f.text;
  }

 private:
  struct Formatted {
    std::shared_ptr<const Locale> locale;
    Date date = 0;
    DateForm form = DateForm::kGeneralDate;
    std::string text;
  };
  std::array<Formatted, 4> kept_;
  size_t next_ = 0;
};

std::string FormatInForm(Date date, DateForm form, const std::shared_ptr<const Locale>& l) {
  switch (form) {
    case DateForm::kLongDate: return FormatWithPicture(date, l->long_date, l);
    case DateForm::kShortDate: return FormatWithPicture(date, l->short_date, l);
    case DateForm::kLongTime: return FormatWithPicture(date, l->long_time, l);
    case DateForm::kShortTime: return FormatWithPicture(date, l->short_time, l);
    case DateForm::kGeneralDate: break;
  }
  bool has_date = DatePart(date) != 0;
  bool has_time = TimePart(date) != 0;
  // A date with no time, day zero included, takes the short date alone, so 0 prints as the short
  // date of 1899-12-30.
  if (!has_time) return FormatWithPicture(date, l->short_date, l);
  if (!has_date) return FormatWithPicture(date, l->long_time, l);
  return FormatWithPicture(date, l->short_date, l) + " " + FormatWithPicture(date, l->long_time, l);
}

void CheckRange(int value, int low, int high, const char* what) {
  if (value < low || value > high) throw std::out_of_range(std::string(what) + " out of range");
}

}  // namespace

std::string FormatDate(Date date, DateForm form) {
  thread_local RecentForms recent;
  auto l = CurrentLocale();
  // The kept text is copied out at once, since a later Keep can overwrite its slot.
  if (const std::string* known = recent.Find(l, date, form)) return *known;
  std::string text = FormatInForm(date, form, l);
  return recent.Keep(std::move(l), date, form, std::move(text));
}

std::string FormatDate(Date date, std::string_view pattern) {
  auto l = CurrentLocale();
  return Render(*CachedFixedPattern(l, pattern), date, *l);
}

std::string FormatNumber(double value, std::string_view pattern) {
  // Only a non-empty run of zeros is accepted; its length is the least number of digits.
  if (pattern.empty() || pattern.find_first_not_of('0') != std::string_view::npos) {
    throw std::invalid_argument("unsupported number pattern: " + std::string(pattern));
  }
  double rounded = RoundHalfEven(value);
  // Because the test is negated, NaN also goes to the overflow error.
  if (!(std::fabs(rounded) < 1e18)) throw std::overflow_error("Overflow");
  std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
  if (digits.size() < pattern.size()) digits.insert(0, pattern.size() - digits.size(), '0');
  // The padding counts digits only, and the sign comes on top: -3.5 rounds to -4, and "000" gives
  // "-004". A result of zero, negative or not, has no sign.
  return (rounded < 0 ? "-" : "") + digits;
}

std::string MonthName(int month, bool abbreviated) {
  CheckRange(month, 1, 12, "month");
  auto l = CurrentLocale();
  return abbreviated ? l->month_abbreviations[month - 1] : l->month_names[month - 1];
}

std::string WeekdayName(int weekday, bool abbreviated) {
  CheckRange(weekday, 1, 7, "weekday");
  auto l = CurrentLocale();
  return abbreviated ? l->day_abbreviations[weekday - 1] : l->day_names[weekday - 1];
}

int FirstDayOfWeek() { return CurrentLocale()->first_day_of_week; }

std::vector<std::string> WeekdayNamesFromFirstDay() {
  auto l = CurrentLocale();
  std::vector<std::string> names;
  // Rotates the names to start at first_day_of_week: 2 gives Monday through Sunday, wrapping with
  // % 7.
  for (int i = 0; i < 7; ++i) names.push_back(l->day_names[(l->first_day_of_week - 1 + i) % 7]);
  return names;
}

std::string DateSeparator() { return CurrentLocale()->date_separator; }
std::string TimeSeparator() { return CurrentLocale()->time_separator; }

}  // namespace platform::locale
