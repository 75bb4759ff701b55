#include "tracker/app_name.h"

#include <gtest/gtest.h>

#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;

class AppNameTest : public TrackerTest {};

TEST_F(AppNameTest, NameFromTheVersionResource) {
  struct Case {
    std::string name, path;
    bool resource;
    std::vector<std::pair<WORD, WORD>> translations;
    std::map<std::string, std::map<std::string, std::string>> tables;
    std::string appName;
  } cases[] = {
      {"description in English/Unicode", "C:\\A\\a.exe", true, {},
       {{"040904B0", {{"FileDescription", "Alpha"}}}}, "Alpha"},
      {"description in English/Latin-1 only", "C:\\B\\b.exe", true, {},
       {{"040904E4", {{"FileDescription", "Bravo"}}}}, "Bravo"},
      {"German product name only", "C:\\C\\c.exe", true, {{0x0407, 0x04E4}},
       {{"040704E4", {{"ProductName", "Charlie"}}}}, "Charlie"},
      {"first translation's product name first", "C:\\D\\d.exe", true, {{0x0407, 0x04E4}, {0x040C, 0x04E4}},
       {{"040704E4", {{"ProductName", "Delta"}}}, {"040C04E4", {{"FileDescription", "Delta FR"}}}}, "Delta"},
      {"no version resource", "C:\\Tools\\MyApp.EXE", false, {}, {}, "c:\\tools\\myapp.exe"},
      {"empty description ends the search", "C:\\E\\E.exe", true, {{0x0409, 0x04B0}},
       {{"040904B0", {{"FileDescription", ""}, {"ProductName", "Echo"}}}}, "c:\\e\\e.exe"},
      {"no translation table", "C:\\F\\F.exe", true, {}, {{"041104B0", {{"ProductName", "Foxtrot"}}}},
       "c:\\f\\f.exe"},
      {"empty path", "", false, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.resource) sim::SetVersionResource(c.path, {c.translations, c.tables});
    EXPECT_EQ(tracker::winGetAppName(c.path.c_str()), c.appName);
  }
}

TEST_F(AppNameTest, NameIsReadOncePerPath) {
  sim::SetVersionResource("C:\\G\\g.exe", {{}, {{"040904B0", {{"FileDescription", "Golf"}}}}});
  EXPECT_EQ(tracker::winGetAppName("C:\\G\\g.exe"), "Golf");
  sim::SetVersionResource("C:\\G\\g.exe", {{}, {{"040904B0", {{"FileDescription", "Golf 2"}}}}});
  EXPECT_EQ(tracker::winGetAppName("C:\\G\\g.exe"), "Golf");
}

}  // namespace
}  // namespace tracker_test
