// The tracker's settings from the registry, and the utilities that read them.
#include "tracker/registry_settings.h"

#include <gtest/gtest.h>

#include "common/settings.h"
#include "common/winutils.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

class RegistrySettingsTest : public TrackerTest {
 protected:
  RegistrySettingsTest() { granularizerSettings = GranularizerSettings(); }
  ~RegistrySettingsTest() override { granularizerSettings = GranularizerSettings(); }
};

TEST_F(RegistrySettingsTest, GranuleSizeBelowOneKeepsFiveMinutes) {
  struct Case {
    std::string text;
    int64_t size;
  } cases[] = {{"600", 600}, {"600x", 600}, {"", 300}, {"0", 300}, {"-60", 300}, {"abc", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    granularizerSettings.granuleSize = 300;
    setUserValue("Granule Size", c.text);
    TRACE_FUNCTION("[tracker]", "test");
    tracker::readTrackerSettings(traceFunction_);
    EXPECT_EQ(granularizerSettings.granuleSize, c.size);
  }
}

TEST_F(RegistrySettingsTest, TuningValuesOfTheGranularizer) {
  setUserValue("Slots Per Granule", "2");
  setUserValue("Detail Slots", "");
  setUserValue("Drop Idle", "abc");
  setUserValue("Specificity Scalings", "1;1;2;3");
  TRACE_FUNCTION("[tracker]", "test");
  tracker::readGranularizerTuning(traceFunction_);
  EXPECT_EQ(granularizerSettings.maxSlotsPerGranule, 2);
  EXPECT_EQ(granularizerSettings.secondSlotsPerGranule, 5);
  EXPECT_FALSE(granularizerSettings.dropIdle);
  EXPECT_EQ(granularizerSettings.specificityScaleFactor, (std::array<double, 4>{1, 1, 2, 3}));
}

TEST_F(RegistrySettingsTest, ValuesAreReadWithinTheirBuffer) {
  setUserValue("Current Project", "Apollo");
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(winGetRegistryKey("Current Project", small, sizeof small, HKEY_CURRENT_USER));
  EXPECT_EQ(small[0], '\0');  // a value that does not fit is not half copied
  char fits[7] = {};
  EXPECT_TRUE(winGetRegistryKey("Current Project", fits, sizeof fits, HKEY_CURRENT_USER));
  EXPECT_STREQ(fits, "Apollo");
  const std::string longList(5000, 'p');
  setUserValue("Project List", longList);
  std::string list;
  EXPECT_TRUE(winGetRegistryText("Project List", list, HKEY_CURRENT_USER));
  EXPECT_EQ(list, longList);
  EXPECT_FALSE(winGetRegistryText("Missing", list, HKEY_CURRENT_USER));
}

TEST_F(RegistrySettingsTest, WritingNeverCreatesTheKey) {
  HKEY key = nullptr;
  RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\hollowMeridian", 0, KEY_ALL_ACCESS, &key);
  RegDeleteKey(key, "Tallyvane");
  RegCloseKey(key);
  EXPECT_FALSE(winSetRegistryKey("Current Project", "Apollo"));
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tracker_test
