// Feeds outside text to the Restrict/Find filter parser, in a 12-hour and a
// 24-hour locale. Beyond not crashing: only the object model's Error may be
// thrown, and an accepted filter, written out again term by term with the
// locale's formatter, must read back to the same terms.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/locale/automation_date.h"
#include "platform/locale/date_format.h"
#include "platform/locale/locale.h"
#include "platform/outlook/error.h"
#include "platform/outlook/filter.h"

namespace {

using namespace platform::outlook;

platform::locale::Locale TwentyFourHour() {
  platform::locale::Locale l = platform::locale::UsEnglish();
  l.short_date = "dd.MM.yyyy";
  l.short_time = "HH:mm";
  l.am = l.pm = "";
  return l;
}

std::string Written(const Filter& f) {
  static const char* const kNames[] = {"Start", "End", "ReminderPlaySound", "IsRecurring"};
  static const char* const kOps[] = {"=", "<", "<=", ">", ">="};
  std::string text;
  for (const auto& t : f.terms) {
    if (!text.empty()) text += " and ";
    if (t.column == FilterColumn::kUserProperty) {
      // Read between one kind of quotes, the text holds none of them.
      const char quote = t.text.find('"') == std::string::npos ? '"' : '\'';
      text += "[" + t.property + "] = " + quote + t.text + quote;
      continue;
    }
    text += std::string("[") + kNames[static_cast<int>(t.column)] + "] " + kOps[static_cast<int>(t.op)] + " ";
    if (t.column == FilterColumn::kStart || t.column == FilterColumn::kEnd) {
      using platform::locale::DateForm;
      double d = platform::locale::FromMinutes(t.value);
      text += "\"" + platform::locale::FormatDate(d, DateForm::kShortDate) + " " +
              platform::locale::FormatDate(d, DateForm::kShortTime) + "\"";
    } else {
      text += t.value ? "True" : "False";
    }
  }
  return text;
}

void Check(const std::string& text) {
  Filter f;
  try {
    f = ParseFilter(text, "Restrict");
  } catch (const Error&) {
    return;
  }
  if (f.terms.empty() || f.terms.size() > 16) abort();
  Filter again = ParseFilter(Written(f), "Restrict");
  if (again.terms.size() != f.terms.size()) abort();
  for (size_t i = 0; i < f.terms.size(); ++i) {
    const auto &a = f.terms[i], &b = again.terms[i];
    if (a.column != b.column || a.op != b.op || a.value != b.value || a.property != b.property || a.text != b.text) {
      abort();
    }
  }
  FilterSql(f, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    platform::locale::ScopedLocale pin(platform::locale::UsEnglish());
    Check(text);
  }
  platform::locale::ScopedLocale pin(TwentyFourHour());
  Check(text);
  return 0;
}
