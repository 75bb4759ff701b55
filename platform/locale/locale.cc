/*
 * Holds the process-wide locale choice behind one mutex. A pinned locale, set by PinLocale or
 * ScopedLocale, wins. Otherwise the registry's locale is read once, on first demand, over the US
 * English defaults, and kept until ReloadLocale. Callers get shared pointers, so a locale they
 * hold stays alive after it is unpinned or reloaded.
 */
#include "platform/locale/locale.h"

#include <mutex>
#include <utility>

#include "platform/locale/locale_registry.h"

namespace platform::locale {
namespace {

struct State {
  std::mutex mu;
  std::shared_ptr<const Locale> pinned;
  std::shared_ptr<const Locale> from_registry;
};

State& state() {
  // The state is a function-local static, so it is built on first use, whatever order static
  // initialization runs in.
  static State s;
  return s;
}

}  // namespace

Locale UsEnglish() {
  Locale l;
  l.short_date = "M/d/yyyy";
  l.long_date = "dddd, MMMM dd, yyyy";
  l.short_time = "h:mm tt";
  l.long_time = "h:mm:ss tt";
  l.date_separator = "/";
  l.time_separator = ":";
  l.am = "AM";
  l.pm = "PM";
  l.first_day_of_week = 1;
  l.code_page = kCodePageUtf8;
  l.month_names = {"January", "February", "March",     "April",   "May",      "June",
                   "July",    "August",   "September", "October", "November", "December"};
  l.month_abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  l.day_names = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  l.day_abbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return l;
}

std::shared_ptr<const Locale> CurrentLocale() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  if (s.pinned) return s.pinned;
  // The registry is read under the lock, so concurrent first callers wait, and the registry is
  // read only once.
  if (!s.from_registry) s.from_registry = std::make_shared<const Locale>(ReadLocaleFromRegistry(UsEnglish()));
  return s.from_registry;
}

void PinLocale(Locale locale) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.pinned = std::make_shared<const Locale>(std::move(locale));
}

void UnpinLocale() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.pinned.reset();
}

void ReloadLocale() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  // Only the registry copy is dropped; a pinned locale stays in force.
  s.from_registry.reset();
}

ScopedLocale::ScopedLocale(Locale locale) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  // This saves whatever was pinned, possibly nothing, so scopes must end in reverse order of their
  // start. The destructor also overwrites any PinLocale call made during the scope.
  previous_ = s.pinned;
  s.pinned = std::make_shared<const Locale>(std::move(locale));
}

ScopedLocale::~ScopedLocale() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.mu);
  s.pinned = previous_;
}

}  // namespace platform::locale
