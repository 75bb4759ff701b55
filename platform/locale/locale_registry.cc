/*
 * Fills a Locale from two registry keys, starting from the given defaults. Each value that is
 * absent, not a string, or out of range leaves its field unchanged. A key that cannot be opened
 * leaves all of its fields unchanged.
 */
#include "platform/locale/locale_registry.h"

#include <cstdlib>
#include <string>

#include "platform/win/registry_text.h"
#include "platform/win/win32_registry.h"

namespace platform::locale {
namespace {

// A REG_SZ value of an open key, or false when missing, of another type or
// unreadable.
bool ReadText(HKEY key, const char* name, std::string& out) {
  auto value = platform::win::ReadRegistryText(key, name);
  if (value) out = *value;
  return value.has_value();
}

// Windows counts iFirstDayOfWeek from Monday = 0 to Sunday = 6.
void ReadFirstDayOfWeek(HKEY key, Locale& l) {
  std::string text;
  // Accepts only a single digit from 0 to 6; anything else keeps the default.
  if (!ReadText(key, "iFirstDayOfWeek", text) || text.size() != 1 || text[0] < '0' || text[0] > '6') return;
  int monday_based = text[0] - '0';
  // Converts Monday = 0 to the Sunday = 1 scheme: 0 (Monday) gives 2, and 6 (Sunday) gives 7 % 7 +
  // 1 = 1.
  l.first_day_of_week = (monday_based + 1) % 7 + 1;
}

void ReadInternational(Locale& l) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  // Each registry name is paired with the Locale member it fills, through a pointer to member.
  const struct {
    const char* name;
    std::string Locale::*field;
  } texts[] = {{"sShortDate", &Locale::short_date}, {"sLongDate", &Locale::long_date},
               {"sShortTime", &Locale::short_time}, {"sTimeFormat", &Locale::long_time},
               {"sDate", &Locale::date_separator},  {"sTime", &Locale::time_separator},
               {"s1159", &Locale::am},              {"s2359", &Locale::pm}};
  for (const auto& t : texts) {
    std::string value;
    // An empty picture would make every date an empty text: keep the default.
    if (ReadText(key, t.name, value) && (!value.empty() || t.field == &Locale::am || t.field == &Locale::pm)) {
      l.*t.field = value;
    }
  }
  ReadFirstDayOfWeek(key, l);
  RegCloseKey(key);
}

void ReadCodePage(Locale& l) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS) {
    return;
  }
  std::string text;
  if (ReadText(key, "ACP", text)) {
    int cp = std::atoi(text.c_str());
    // Any code page other than the two known ones keeps the default; atoi gives 0 for non-numeric
    // text, which is rejected too.
    if (cp == kCodePageUtf8 || cp == kCodePageWestern) l.code_page = cp;
  }
  RegCloseKey(key);
}

}  // namespace

Locale ReadLocaleFromRegistry(const Locale& defaults) {
  Locale l = defaults;
  ReadInternational(l);
  ReadCodePage(l);
  return l;
}

}  // namespace platform::locale
