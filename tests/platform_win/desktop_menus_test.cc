// Popup menus and the scripted choice of TrackPopupMenuEx.
#include <gtest/gtest.h>

#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;
using sim::MenuEntry;

// Each test gets a new TempDesktop and the two menus built in SetUp; projects_ is the second item
// of tray_, so walking tray_ also reaches the submenu's three items.
class MenuTest : public ::testing::Test {
 protected:
  // The tray menu as the tracker builds it: a checked command, a submenu
  // with a greyed entry, a separator and two more commands.
  void SetUp() override {
    tray_ = CreatePopupMenu();
    projects_ = CreatePopupMenu();
    // Positions 0, 1 and 2 on the empty submenu append in order; item 100 is both checked and
    // greyed, so the tracking test can show that greying alone keeps an item from being chosen.
    ASSERT_TRUE(InsertMenu(projects_, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 99, "No Override Project"));
    ASSERT_TRUE(InsertMenu(projects_, 1, MF_BYPOSITION | MF_STRING, 101, "Alpha"));
    ASSERT_TRUE(InsertMenu(projects_, 2, MF_BYPOSITION | MF_STRING | MF_CHECKED | MF_GRAYED, 100, "Gone"));
    // Position -1 appends at the end, so the five tray items keep the order written here.
    ASSERT_TRUE(InsertMenu(tray_, -1, MF_BYPOSITION | MF_STRING | MF_CHECKED, 2, "Tallyvane Enabled"));
    // With MF_POPUP the id argument carries the submenu handle, yet MenuContents reports this
    // entry with id 0.
    ASSERT_TRUE(InsertMenu(tray_, -1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(projects_),
                           "Set Override Project"));
    ASSERT_TRUE(InsertMenu(tray_, -1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(InsertMenu(tray_, -1, MF_BYPOSITION | MF_STRING, 3, "Help"));
    ASSERT_TRUE(InsertMenu(tray_, -1, MF_BYPOSITION | MF_STRING, 4, "Exit"));
  }

  sim::TempDesktop desktop_;
  HMENU tray_ = nullptr;
  HMENU projects_ = nullptr;
};

TEST_F(MenuTest, ContentsKeepOrderMarksAndSubmenus) {
  // Each entry's first number is its depth, so the submenu's items follow their popup entry at
  // depth 1; the separator has id 0 and empty text.
  const std::vector<MenuEntry> want = {
      {0, MF_CHECKED, 2, "Tallyvane Enabled"},
      {0, MF_POPUP, 0, "Set Override Project"},
      {1, MF_CHECKED, 99, "No Override Project"},
      {1, 0, 101, "Alpha"},
      {1, MF_CHECKED | MF_GRAYED, 100, "Gone"},
      {0, MF_SEPARATOR, 0, ""},
      {0, 0, 3, "Help"},
      {0, 0, 4, "Exit"},
  };
  EXPECT_EQ(sim::MenuContents(tray_), want);
  // The count covers only the five top-level items, not the three inside the submenu.
  EXPECT_EQ(GetMenuItemCount(tray_), 5);
}

TEST_F(MenuTest, ItemsChangeByCommandAndPosition) {
  // CheckMenuItem returns the previous state: unchecking item 2 yields MF_CHECKED, checking it
  // again yields MF_UNCHECKED, and an unknown command yields -1 as a DWORD.
  EXPECT_EQ(CheckMenuItem(tray_, 2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(tray_, 2, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(tray_, 555, MF_BYCOMMAND), static_cast<DWORD>(-1));
  // ModifyMenu replaces the flags, so without MF_CHECKED the check set just before is dropped and
  // the entry reads flags 0.
  ASSERT_TRUE(ModifyMenu(tray_, 2, MF_BYCOMMAND | MF_STRING, 2, "Tallyvane Enabled"));
  EXPECT_EQ(sim::MenuContents(tray_)[0], (MenuEntry{0, 0, 2, "Tallyvane Enabled"}));

  // The submenu's text by command, length first, as the tracker reads it.
  EXPECT_EQ(GetMenuString(tray_, 101, nullptr, 0, MF_BYCOMMAND), 5);
  // Command 101 lives in the submenu, yet a lookup by command through tray_ finds it; six bytes
  // hold "Alpha" and its terminator.
  char text[6];
  EXPECT_EQ(GetMenuString(tray_, 101, text, sizeof text, MF_BYCOMMAND), 5);
  EXPECT_STREQ(text, "Alpha");
  // A size of 3 leaves room for two characters and the terminator, and the return is the copied
  // count 2, not the full length 5.
  EXPECT_EQ(GetMenuString(tray_, 101, text, 3, MF_BYCOMMAND), 2);
  EXPECT_STREQ(text, "Al");
  EXPECT_EQ(GetMenuString(tray_, 555, text, sizeof text, MF_BYCOMMAND), 0);

  while (GetMenuItemCount(projects_) > 0) ASSERT_TRUE(DeleteMenu(projects_, 0, MF_BYPOSITION));
  // Deleting from a menu that is already empty fails.
  EXPECT_FALSE(DeleteMenu(projects_, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(projects_), 0);
}

TEST_F(MenuTest, TrackPopupMenuAnswersScriptedChoices) {
  // Each case scripts one choice, by id or by text, that the next TrackPopupMenuEx call uses up.
  struct Case {
    const char* name;
    bool by_id;
    UINT id;
    const char* text;
    BOOL want;
  };
  // "Alpha" is found by text inside the submenu and returns its command 101; the greyed item, the
  // popup entry and the unknown id 77 all give 0.
  const Case cases[] = {
      {"command by id", true, 4, "", 4},
      {"submenu item by text", false, 0, "Alpha", 101},
      {"greyed item cannot be chosen", false, 0, "Gone", 0},
      {"a submenu is no command", false, 0, "Set Override Project", 0},
      {"unknown id dismisses", true, 77, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.by_id ? sim::ChooseMenu(c.id) : sim::ChooseMenu(std::string(c.text));
    EXPECT_EQ(TrackPopupMenuEx(tray_, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 0, 0, nullptr, nullptr),
              c.want);
  }
  EXPECT_EQ(TrackPopupMenuEx(tray_, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 0) << "no choice left: dismissed";
  // ShownMenu holds the contents of the menu that was last tracked, here the whole tray tree.
  EXPECT_EQ(sim::ShownMenu(), sim::MenuContents(tray_));

  // The choices that matched nothing are kept with the menu they were offered.
  std::vector<std::string> unmatched;
  // Only choices that matched nothing are listed, in the order they were made; 4 and "Alpha"
  // matched, and the list is emptied when taken.
  for (const sim::UnmatchedMenuChoice& u : sim::TakeUnmatchedMenuChoices()) {
    unmatched.push_back(u.choice.by_id ? std::to_string(u.choice.id) : u.choice.text);
    EXPECT_EQ(u.offered, sim::MenuContents(tray_));
  }
  EXPECT_EQ(unmatched, (std::vector<std::string>{"Gone", "Set Override Project", "77"}));
  EXPECT_TRUE(sim::TakeUnmatchedMenuChoices().empty()) << "taken once";
}

}  // namespace
