// The tray: its menu as shown, and the commands chosen in it by script.
#include "tracker/tray.h"

#include <gtest/gtest.h>

#include <variant>

#include "common/slot.h"
#include "common/winutils.h"
#include "platform/win/system_root.h"
#include "tracker/main_loop.h"
#include "tracker/project_menu.h"
#include "tracker/slot_file.h"
#include "tracker/tray_state.h"
#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;
using Choice = std::variant<UINT, std::string>;

// An item as the test looks at it: text, command and marks.
struct Item {
  std::string text;
  UINT id;
  bool checked;
  bool grayed;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.text << "," << item.id << (item.checked ? ",checked" : "")
             << (item.grayed ? ",grayed" : "") << "}";
}

std::vector<Item> itemsOf(const std::vector<sim::MenuEntry>& entries, int depth) {
  std::vector<Item> items;
  for (const sim::MenuEntry& e : entries) {
    if (e.depth != depth) continue;
    items.push_back({e.text, e.id, (e.flags & MF_CHECKED) != 0, (e.flags & MF_GRAYED) != 0});
  }
  return items;
}

class TrayTest : public TrackerTest {
 protected:
  TrayTest() {
    Slot::setKeyFile(std::nullopt);
    tracker::setSlotFileDay("20100622");
    std::string why;
    tracker::openSlotFile(tracker::slotFileDay(), &why);
  }
  ~TrayTest() override {
    tracker::winTerm();
    tracker::closeSlotFile();
  }

  void start(bool tallyvaneMode, bool tallynetMode) {
    setMachineValue(kProductKey, "Tallyvane Mode", tallyvaneMode ? "true" : "false");
    setMachineValue(kProductKey, "Tallynet Mode", tallynetMode ? "true" : "false");
    tracker::winInit();
  }

  // Right-clicks the icon once per choice, then chooses "Exit"; returns the
  // loop's result.
  static int chooseThenExit(const std::vector<Choice>& choices) {
    for (const Choice& choice : choices) {
      std::visit([](const auto& c) { sim::ChooseMenu(c); }, choice);
      sim::TrayClick(WM_RBUTTONDOWN);
    }
    sim::ChooseMenu(tracker::EXIT);
    sim::TrayClick(WM_RBUTTONDOWN);
    return tracker::winMainLoop();
  }

  static std::string currentProject() {
    char value[256] = {};
    winGetRegistryKey("Current Project", value, sizeof value, HKEY_CURRENT_USER);
    return value;
  }
};

TEST_F(TrayTest, MenuHoldsTheItemsOfTheModes) {
  struct Case {
    bool tallyvane, tallynet;
    std::vector<std::string> texts;
  } cases[] = {
      {false, false, {"Tallyvane Enabled", "Help", "Exit"}},
      {true, false, {"Tallyvane Enabled", "Set Override Project", "Help", "Exit"}},
      {false, true,
       {"Show Tallynet Data", "Tallyvane Enabled", "", "Force Tallynet Refresh", "Configure Tallynet...", "", "Help",
        "Exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tallyvane) + std::to_string(c.tallynet));
    sim::Reset();  // a new process's desktop: the window class is not registered yet
    tracker::trayState() = tracker::TrayState();
    start(c.tallyvane, c.tallynet);
    std::vector<std::string> texts;
    for (const Item& item : itemsOf(sim::MenuContents(tracker::trayState().menu), 0)) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts);
    tracker::winTerm();
  }
}

TEST_F(TrayTest, ProjectSubmenuFollowsTheRegistry) {
  start(true, false);
  struct Case {
    std::string list, current;
    std::vector<Item> items;
  } cases[] = {
      {"", "", {{"No Override Project", 99, true, false}}},
      {"A|B", "C",
       {{"No Override Project", 99, false, false}, {"A", 101, false, false}, {"B", 102, false, false},
        {"C", 100, true, true}}},
      {"A|B", "B", {{"No Override Project", 99, false, false}, {"A", 101, false, false}, {"B", 102, true, false}}},
      {"A||B|", "", {{"No Override Project", 99, true, false}, {"A", 101, false, false}, {"", 102, false, false},
                     {"B", 103, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + "/" + c.current);
    setUserValue("Project List", c.list);
    setUserValue("Current Project", c.current);
    tracker::winPopulateProjectMenu(tracker::trayState().projectMenu);
    EXPECT_EQ(itemsOf(sim::MenuContents(tracker::trayState().projectMenu), 0), c.items);
    EXPECT_EQ(tracker::trayState().overrideProject, c.current);
  }
}

TEST_F(TrayTest, ChoosingAProjectStoresItAndShowsItInTheTip) {
  setUserValue("Project List", "Apollo|Gemini||Mercury");
  start(true, false);
  struct Case {
    UINT command;
    std::string stored, tip;
  } cases[] = {
      {102, "Gemini", "Override Project: Gemini"},
      {103, "", "Override Project: "},  // the empty name between two bars
      {tracker::NO_OVERRIDE_PROJECT, "", "Tallyvane Activity Tracker"},
      {110, "", "Tallyvane Activity Tracker"},  // no such item: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    tracker::chooseOverrideProject(c.command);
    tracker::winUpdateSystray();
    EXPECT_EQ(currentProject(), c.stored);
    EXPECT_EQ(tracker::trayState().overrideProject, c.stored);
    ASSERT_EQ(sim::TrayIcons().size(), 1u);
    EXPECT_EQ(sim::TrayIcons()[0].tip, c.tip);
  }
}

TEST_F(TrayTest, ProjectIsChosenFromTheShownMenu) {
  setUserValue("Project List", "Apollo|Gemini");
  start(true, false);
  EXPECT_EQ(chooseThenExit({std::string("Gemini")}), 1);
  EXPECT_EQ(currentProject(), "Gemini");
  EXPECT_EQ(tracker::trayState().overrideProject, "Gemini");
  EXPECT_EQ(itemsOf(sim::ShownMenu(), 1)[2], (Item{"Gemini", 102, true, false}));
}

TEST_F(TrayTest, EnabledSwitchesTrackingAndTheIcon) {
  start(false, false);
  EXPECT_EQ(chooseThenExit({tracker::ENABLED}), 1);
  EXPECT_FALSE(tracker::trayState().userEnabled);
  ASSERT_EQ(sim::TrayIcons().size(), 1u);
  EXPECT_EQ(sim::IconResourceId(platform::win::HandleFromNumber<HICON>(sim::TrayIcons()[0].icon)), 2);
  const auto items = itemsOf(sim::MenuContents(tracker::trayState().menu), 0);
  EXPECT_EQ(items[0], (Item{"Tallyvane Enabled", tracker::ENABLED, false, false}));
}

TEST_F(TrayTest, HelpAndDataPageAreOpenedThroughTheShell) {
  setUserValue("Display URL", "https://tallynet.example/u/%s");
  setUserValue("Upload UserID", "ann lee");
  start(false, true);
  EXPECT_EQ(chooseThenExit({tracker::HELP, tracker::SHOWWEB}), 1);
  const auto calls = sim::ShellCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].verb, "open");
  EXPECT_EQ(calls[0].directory, "C:\\");
  EXPECT_EQ(calls[0].file, platform::win::JoinPath(tracker::trayState().installFolder, "userguide/userguide.html"));
  EXPECT_EQ(calls[1].file, "https://tallynet.example/u/ann%20lee");
}

TEST_F(TrayTest, DoubleClickOpensTheDataPageInTallynetModeOnly) {
  start(false, true);
  sim::TrayClick(WM_LBUTTONDBLCLK);
  sim::ChooseMenu(tracker::EXIT);
  sim::TrayClick(WM_RBUTTONDOWN);
  EXPECT_EQ(tracker::winMainLoop(), 1);
  ASSERT_EQ(sim::ShellCalls().size(), 1u);
  EXPECT_EQ(sim::ShellCalls()[0].file, "https://tallynet.invalid/data/");
}

TEST_F(TrayTest, CloseRequestEndsTheLoopWithZero) {
  start(false, false);
  const HWND window = tracker::trayState().window;
  PostMessage(window, WM_DESTROY, 0, 0);
  EXPECT_EQ(tracker::winMainLoop(), 0);
  EXPECT_EQ(tracker::trayState().window, nullptr);
  EXPECT_TRUE(sim::TrayIcons().empty());
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, tracker::kTrayClassName, tracker::kTrayTitle), nullptr);
}

}  // namespace
}  // namespace tracker_test
