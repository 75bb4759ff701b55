#include "tracker/window_path.h"

#include <gtest/gtest.h>

#include "tracker_fixture.h"

namespace tracker_test {
namespace {

class WindowPathTest : public TrackerTest {};

TEST_F(WindowPathTest, FindsTheControlAPathLeadsTo) {
  const HWND top = addProgramWindow(10, "C:\\app.exe", "Top", "App");
  const HWND firstA = addChild(top, "A", "");
  addChild(firstA, "C", "");
  const HWND secondA = addChild(top, "A", "");
  const HWND b = addChild(secondA, "B", "");
  const HWND edit = addChild(top, "Edit", "");
  const HWND deepEdit = addChild(b, "Edit", "");
  const HWND dialog = addChild(top, "#32770", "");
  addChild(dialog, "RichEdit20WPT", "early");
  addChild(dialog, "Static", "Subject");
  addChild(dialog, "Static", "Other");
  const HWND field = addChild(dialog, "RichEdit20WPT", "late");
  const HWND sent = addChild(dialog, "Static", "Sent:");

  struct Case {
    const char* path;
    HWND found;
  } cases[] = {
      {"->[Edit]", edit},
      {"->[A]->[B]", b},  // the first A has no B below it: the search goes on
      {"->[#32770]->Subject++[RichEdit20WPT]", field},
      {"->[#32770]->[Static]Sent:", sent},
      {"->[#32770]->[Static]Nothing", nullptr},
      {"->", firstA},
      {"->[A]->[B]->[Edit]", deepEdit},
      {"->[C]", nullptr},  // only direct children are searched
      {"", nullptr},
      {"-", nullptr},
      {"=>[Edit]", nullptr},
      {"->[Edit", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tracker::winFind(nullptr, top, c.path), c.found);
  }
}

}  // namespace
}  // namespace tracker_test
