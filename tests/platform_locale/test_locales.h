// Locales the tests pin: US English (the default) and a 24-hour one with
// other separators, field order and names, so that nothing passes by
// accident of the default.
#pragma once

#include "platform/locale/locale.h"

namespace platform::locale::testing {

inline Locale TwentyFourHourLocale() {
  Locale l = UsEnglish();
  l.short_date = "dd.MM.yyyy";
  l.long_date = "dddd, d. MMMM yyyy";
  l.short_time = "HH:mm";
  l.long_time = "HH:mm:ss";
  l.date_separator = ".";
  l.time_separator = ":";
  l.am = "";
  l.pm = "";
  l.first_day_of_week = 2;
  l.month_names = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  l.month_abbreviations = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  l.day_names = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  l.day_abbreviations = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  return l;
}

}  // namespace platform::locale::testing
