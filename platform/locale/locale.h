// The one locale source: every date format, date parser, name list and the
// code page of the stand-in and the product read it from here.
//
// The settings come from HKCU "Control Panel\International" (sShortDate,
// sLongDate, sShortTime, sTimeFormat, sDate, sTime, s1159, s2359,
// iFirstDayOfWeek) and the ANSI code page from HKLM
// "SYSTEM\CurrentControlSet\Control\Nls\CodePage" (ACP), so a person can
// change them with `reg`; a missing value keeps the US English default.
// They are read on first use and kept until ReloadLocale(). A test pins its
// own locale in-process instead, which wins over the registry.
//
// Pictures use the Windows locale letters: d dd ddd dddd, M MM MMM MMMM,
// y yy yyyy, h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (AM/PM),
// 'quoted text'; any other character stands for itself.
// Thread-safe.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace platform::locale {

// Code pages the conversion helper knows.
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageWestern = 1252;

struct Locale {
  std::string short_date;  // sShortDate
  std::string long_date;   // sLongDate
  std::string short_time;  // sShortTime
  std::string long_time;   // sTimeFormat
  std::string date_separator;  // sDate, the "/" of fixed patterns
  std::string time_separator;  // sTime, the ":" of fixed patterns
  std::string am;              // s1159
  std::string pm;              // s2359
  int first_day_of_week = 1;   // Sunday = 1 ... Saturday = 7
  int code_page = kCodePageUtf8;
  std::array<std::string, 12> month_names;  // January first
  std::array<std::string, 12> month_abbreviations;
  std::array<std::string, 7> day_names;  // Sunday first
  std::array<std::string, 7> day_abbreviations;
};

// US English as Windows ships it: M/d/yyyy, "dddd, MMMM dd, yyyy", h:mm tt,
// h:mm:ss tt, weeks from Sunday; the code page is UTF-8.
Locale UsEnglish();

// The locale in force: the pinned one, else the registry's.
std::shared_ptr<const Locale> CurrentLocale();

// Pins `locale` for the whole process until UnpinLocale().
void PinLocale(Locale locale);
void UnpinLocale();

// Forgets what was read from the registry; the next use reads it again.
void ReloadLocale();

// Pins a locale for a scope and restores what was pinned before.
class ScopedLocale {
 public:
  explicit ScopedLocale(Locale locale);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::shared_ptr<const Locale> previous_;
};

}  // namespace platform::locale
