/*
 * Writes values under the fixture's TempSystemRoot and checks that ReadLocaleFromRegistry lays
 * them over the locale it is given. Where a value is missing or empty, the given locale's value is
 * kept.
 */
#include "platform/locale/locale_registry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/locale/date_format.h"
#include "platform/win/win32_registry.h"
#include "tests/platform_win/temp_system_root.h"

namespace platform::locale {
namespace {

class LocaleRegistryTest : public ::testing::Test {
 protected:
  void Set(HKEY root, const char* path, const char* name, const char* text) {
    HKEY key = nullptr;
    // Creates the key if it does not exist. The size passed counts the terminating NUL of the
    // REG_SZ text.
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void SetInternational(const char* name, const char* text) {
    Set(HKEY_CURRENT_USER, "Control Panel\\International", name, text);
  }
  // Kept as a member so that the root lasts for the whole test.
  platform::win::testing::TempSystemRoot root_;
};

TEST_F(LocaleRegistryTest, MissingValuesKeepTheUsDefaults) {
  Locale l = ReadLocaleFromRegistry(UsEnglish());
  EXPECT_EQ(l.short_date, "M/d/yyyy");
  EXPECT_EQ(l.short_time, "h:mm tt");
  EXPECT_EQ(l.first_day_of_week, 1);
  EXPECT_EQ(l.code_page, kCodePageUtf8);
}

TEST_F(LocaleRegistryTest, APersonCanChangeTheFormsWithReg) {
  SetInternational("sShortDate", "dd.MM.yyyy");
  SetInternational("sShortTime", "HH:mm");
  SetInternational("sTimeFormat", "HH:mm:ss");
  SetInternational("sLongDate", "");  // empty keeps the default
  // The registry counts Monday as 0 while the locale counts Sunday as 1, so this reads back as
  // first_day_of_week 2.
  SetInternational("iFirstDayOfWeek", "0");  // Monday
  // The ANSI code page value 1252 is read back as kCodePageWestern.
  Set(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP", "1252");
  Locale l = ReadLocaleFromRegistry(UsEnglish());
  EXPECT_EQ(l.short_date, "dd.MM.yyyy");
  EXPECT_EQ(l.short_time, "HH:mm");
  EXPECT_EQ(l.long_time, "HH:mm:ss");
  EXPECT_EQ(l.long_date, "dddd, MMMM dd, yyyy");
  EXPECT_EQ(l.first_day_of_week, 2);
  EXPECT_EQ(l.code_page, kCodePageWestern);

  // Unpinned, the formats follow what was read, after a reload.
  ReloadLocale();
  // No locale is pinned, so FormatDate uses the reloaded locale and its HH:mm short time.
  EXPECT_EQ(FormatDate(FromParts(2009, 1, 5, 21, 5, 0), DateForm::kShortTime), "21:05");
  ReloadLocale();
}

}  // namespace
}  // namespace platform::locale
