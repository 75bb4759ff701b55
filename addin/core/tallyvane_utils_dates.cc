// TallyvaneUtils: Outlook's work day, times of slot elements, the date and
// weekday pickers and day texts with a time.
#include <string>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/outlook_version.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/core/whole_number.h"
#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "platform/ui/combo_box.h"

namespace {

constexpr int kFirstPickerYear = 2006;
// The date range that automation dates cover.
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
// Far beyond any carry-over a picker can ask for; keeps the arithmetic of
// a huge typed day number in range.
constexpr int32_t kMaxDayCarry = 1000000;

// The month whose abbreviated name is `text`, the last one if several
// match; 0 for none.
int MonthFromAbbreviation(const std::string& text) {
  int month = 0;
  for (int m = 1; m <= 12; ++m) {
    if (platform::locale::MonthName(m, true) == text) month = m;
  }
  return month;
}

}  // namespace

void TallyvaneUtils::GetWorkDay(int32_t& startTime, int32_t& endTime, int32_t& daymask) {
  startTime = 480;
  endTime = 1020;
  daymask = 124;
  // Outlook keeps its calendar options per major version; this operation
  // writes no log lines.
  GuardedSteps silent(nullptr, mTraceInfo, "");
  std::string version;
  if (!silent.Run([&] { version = Required(main_).OutlookVersion(); })) return;
  std::string key = "Software\\Microsoft\\Office\\" + std::to_string(OutlookMajorVersion(version)) +
                    ".0\\Outlook\\Options\\Calendar";
  struct Option {
    const char* name;
    int32_t& out;
  } options[] = {{"CalDefStart", startTime}, {"CalDefEnd", endTime}, {"WorkDay", daymask}};
  for (Option& option : options) {
    silent.Run([&] {
      option.out = WholeNumber(
          RegistryDataText(RegistryRead(HKEY_CURRENT_USER, key, option.name, kRegistryAccessAll)));
    });
  }
}

std::optional<TallyvaneUtils::Date> TallyvaneUtils::GetTimeFromXML(
    Date dayDate, const platform::xml::DOMNode& objXML, const std::string& XMLAttribute) {
  std::string seconds = GetTextValue(objXML, XMLAttribute);
  GuardedSteps steps(log_, mTraceInfo, "GetGetFromXML error ", " ", label_);
  std::optional<Date> time;
  // A missing node reads "None", which is no number: logged, left empty.
  steps.Run([&] { time = platform::locale::AddSeconds(dayDate, WholeNumber(seconds)); });
  return time;
}

void TallyvaneUtils::DateSelectorInit(ComboBox& yearSelector, ComboBox& monthSelector,
                                      ComboBox& daySelector) {
  GuardedSteps steps(log_, mTraceInfo, "DateSelectorInit error ");
  steps.Run([&] {
    int this_year = platform::locale::Split(platform::locale::Now()).year;
    for (int year = kFirstPickerYear; year <= this_year + 2; ++year) {
      yearSelector.AddItem(std::to_string(year));
    }
  });
  steps.Run([&] {
    for (int month = 1; month <= 12; ++month) monthSelector.AddItem(platform::locale::MonthName(month, true));
  });
  steps.Run([&] {
    for (int day = 1; day <= 31; ++day) daySelector.AddItem(std::to_string(day));
  });
}

void TallyvaneUtils::WeekdaySelectorInit(ComboBox& weekdaySelector) {
  GuardedSteps steps(log_, mTraceInfo, "WeekdaySelectorInit error ");
  steps.Run([&] {
    for (const std::string& name : platform::locale::WeekdayNamesFromFirstDay()) {
      weekdaySelector.AddItem(name);
    }
  });
}

void TallyvaneUtils::DateSelectorToday(ComboBox& yearSelector, ComboBox& monthSelector,
                                       ComboBox& daySelector) {
  GuardedSteps steps(log_, mTraceInfo, "DateSelectorToday error ");
  steps.Run([&] {
    platform::locale::DateParts today = platform::locale::Split(platform::locale::Today());
    yearSelector.SetText(std::to_string(today.year));
    monthSelector.SetText(platform::locale::MonthName(today.month, true));
    daySelector.SetText(std::to_string(today.day));
  });
}

TallyvaneUtils::Date TallyvaneUtils::DateSelectorGet(ComboBox& yearSelector,
                                                     ComboBox& monthSelector,
                                                     ComboBox& daySelector) {
  GuardedSteps steps(log_, mTraceInfo, "DateSelectorToday error ");
  Date date = 0;
  steps.Run([&] {
    int month = monthSelector.ListIndex() + 1;
    if (month < 1 || month > 12) month = MonthFromAbbreviation(monthSelector.Text());
    // A month text that names no month is refused rather than read as
    // month 0, which would carry the date into December of the year before.
    if (month == 0) throw step_error::InvalidArgument("Unknown month \"" + monthSelector.Text() + "\"");
    int32_t year = WholeNumber(yearSelector.Text());
    int32_t day = WholeNumber(daySelector.Text());
    if (year < kMinYear || year > kMaxYear || day < -kMaxDayCarry || day > kMaxDayCarry) {
      throw step_error::Overflow();
    }
    Date chosen = platform::locale::FromParts(year, month, day);
    int chosen_year = platform::locale::Split(chosen).year;
    if (chosen_year < kMinYear || chosen_year > kMaxYear) throw step_error::Overflow();
    date = chosen;
  });
  return date;
}

int32_t TallyvaneUtils::GetWeekdayIndex(const std::string& weekday) {
  GuardedSteps steps(log_, mTraceInfo, "WeekdayIndex error ");
  int32_t index = 8;
  steps.Run([&] {
    for (int day = 1; day <= 7; ++day) {
      if (platform::locale::WeekdayName(day, false).find(weekday) != std::string::npos) {
        index = day;
        return;
      }
    }
  });
  return index;
}

bool TallyvaneUtils::IsValidEmail(const std::string& email) {
  size_t at = email.find('@');
  if (at == std::string::npos) return false;
  if (email.find('.', at + 1) == std::string::npos) return false;
  if (email.find('@', at + 1) != std::string::npos) return false;
  return email.find_first_of(",;") == std::string::npos;
}

std::string TallyvaneUtils::ConvertToDateString(const std::string& day, int32_t timeMins) {
  GuardedSteps steps(log_, mTraceInfo, "Convert to datestr error ");
  steps.Trace("Convert to datestr: " + day + " mins: " + std::to_string(timeMins));
  std::string text;
  steps.Run([&] {
    // 24-hour hours and minutes with the locale's time separator.
    text = day + " " + platform::locale::FormatDate(platform::locale::AddMinutes(0, timeMins), "hh:nn");
  });
  return text;
}
