// The explorer's product menu and "Standard" controls over the bar layouts
// Outlook may show.
#include <functional>

#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/picture.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

using platform::office::CommandBarComboBox;
using platform::office::CommandBarPopup;
using platform::office::CommandBars;
using platform::office::kControlButton;
using platform::office::kControlPopup;
using Strings = std::vector<std::string>;

// Tests use OpenExplorer, whose callback changes the bars before the add-in adds its controls.
class ToolbarsTest : public WindowsTest {};

// By default the four Standard controls go just before the help button (984), and the product
// pop-up goes just before the Help menu (30010). When either anchor is missing, the controls end
// the bar instead. A stale pop-up is replaced. A control tagged exactly "&Tallyvane" counts as the
// menu, so no pop-up is added.
TEST_F(ToolbarsTest, ControlsStandInFrontOfHelpOverEveryBarLayout) {
  struct Case {
    const char* name;
    std::function<void(CommandBars&)> prepare;
    Strings standard;
    Strings menu;
  } cases[] = {
      {"as Outlook has them",
       [](CommandBars&) {},
       {"5497", "Refre&sh Tallyvane12", "Clear Ticks12", "Set Project13", "Clear Selection12", "984"},
       {"30002", "30003", "30004", "&Tallyvane1", "30010"}},
      {"no help button: the four end the bar in creation order",
       [](CommandBars& bars) { bars.Item("Standard")->FindControl({.id = 984})->Delete(); },
       {"5497", "Clear Selection12", "Set Project13", "Clear Ticks12", "Refre&sh Tallyvane12"},
       {"30002", "30003", "30004", "&Tallyvane1", "30010"}},
      {"no Help menu: the pop-up ends the menu bar",
       [](CommandBars& bars) { bars.Item("Menu Bar")->FindControl({.id = 30010})->Delete(); },
       {"5497", "Refre&sh Tallyvane12", "Clear Ticks12", "Set Project13", "Clear Selection12", "984"},
       {"30002", "30003", "30004", "&Tallyvane1"}},
      {"a pop-up left by an earlier build is replaced",
       [](CommandBars& bars) {
         // The position argument 1 puts the stale pop-up first on the menu bar. Its tag ends in 7,
         // not the new explorer's number, yet it is still removed.
         auto old = bars.Item("Menu Bar")->Controls()->Add(kControlPopup, std::nullopt, std::nullopt, 1);
         old->SetCaption("&Tallyvane");
         old->SetTag("&Tallyvane7");
       },
       {"5497", "Refre&sh Tallyvane12", "Clear Ticks12", "Set Project13", "Clear Selection12", "984"},
       {"30002", "30003", "30004", "&Tallyvane1", "30010"}},
      {"a control tagged exactly with the product menu's caption stands for the menu",
       [](CommandBars& bars) { bars.Item("Menu Bar")->Controls()->Add(kControlButton)->SetTag("&Tallyvane"); },
       {"5497", "Refre&sh Tallyvane12", "Clear Ticks12", "Set Project13", "Clear Selection12", "984"},
       {"30002", "30003", "30004", "30010", "&Tallyvane"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets each case reshape the bars through its prepare function.
    auto explorer = OpenExplorer(nullptr, [&](auto&, CommandBars& bars) { c.prepare(bars); });
    auto bars = explorer->CommandBars();
    EXPECT_EQ(Describe(bars->Item("Standard")), c.standard);
    EXPECT_EQ(Describe(bars->Item("Menu Bar")), c.menu);
    // Resetting the explorer list and count makes the next case's explorer number 1 again, so its
    // tags end in "1".
    explorer->Close();
    hub_->explorers.clear();
    hub_->explorer_count = 0;
  }
}

// Standard starts with two controls. The first explorer adds four, making six, and ten more
// buttons make sixteen. The second explorer's four must still sit just before 984, at indexes 11
// to 14, with tags starting "2".
TEST_F(ToolbarsTest, SecondExplorerInsertsAtTheHelpButtonsPosition) {
  OpenExplorer();
  auto second = OpenExplorer(nullptr, [](auto&, CommandBars& bars) {
    // Position 2 puts each button after the first control, ahead of the first explorer's controls.
    for (int i = 0; i < 10; ++i) bars.Item("Standard")->Controls()->Add(kControlButton, std::nullopt, std::nullopt, 2);
  });
  auto standard = Describe(second->CommandBars()->Item("Standard"));
  ASSERT_EQ(standard.size(), 16u);
  EXPECT_EQ(Strings(standard.begin() + 11, standard.end()),
            (Strings{"Refre&sh Tallyvane22", "Clear Ticks22", "Set Project23", "Clear Selection22", "984"}));
}

TEST_F(ToolbarsTest, MenuHoldsTheCommandsAndTheComboTheProjects) {
  auto explorer = OpenExplorer();
  auto menu = std::dynamic_pointer_cast<CommandBarPopup>(explorer->CommandBars()->Item("Menu Bar")->FindControl({.tag = "&Tallyvane1"}));
  ASSERT_NE(menu, nullptr);
  Strings captions;
  for (const auto& entry : *menu->Controls()) captions.push_back(entry->Caption());
  EXPECT_EQ(captions, (Strings{"Refre&sh Tallyvane", "View Activities in a &Calendar", "View Activities in a &List",
                               "Se&ttings...", "Set Project for &Activities...", "Create &Reports...", "&Help",
                               "View Tallyvane Quick Start &Guide"}));
  // The Help entry is itself a pop-up, found by its caption.
  auto help = std::dynamic_pointer_cast<CommandBarPopup>(menu->Controls()->Item("&Help"));
  EXPECT_EQ(Describe(help->CommandBar()), (Strings{"Tallyvane &Help1", "&Check for Updates1", "&Report a Problem1",
                                                    "&About Tallyvane1"}));
  auto combo = std::dynamic_pointer_cast<CommandBarComboBox>(
      explorer->CommandBars()->Item("Standard")->FindControl({.tag = "Set Project13"}));
  ASSERT_NE(combo, nullptr);
  Strings list;
  // List indexes are 1-based. The first entry is a prompt, selected with ListIndex 1, and no "<New
  // project..>" entry is offered.
  for (int i = 1; i <= combo->ListCount(); ++i) list.push_back(combo->List(i));
  EXPECT_EQ(list, (Strings{"Set Tallyvane project", "Acme", "Beta", "No Project"}));
  EXPECT_EQ(combo->ListIndex(), 1);
  EXPECT_EQ(combo->Width(), 190);
}

// Without pictures, each missing-picture line is logged twice during one explorer's set-up, and no
// create error follows: the buttons are made without images.
TEST_F(ToolbarsTest, MissingPicturesLeaveTextOnlyButtons) {
  OpenExplorer();
  EXPECT_EQ(LogLines("TLToolbars: 1 no icon"), 2);
  EXPECT_EQ(LogLines("TLToolbars: 1 no refresh icon"), 2);
  EXPECT_EQ(LogLines("TLToolbars: 1 no settings icon"), 2);
  EXPECT_EQ(LogLines("toolbars create error"), 0);
}

// The refresh picture goes on the refresh button and the general icon on "Clear Ticks", and no "no
// icon" line is written.
TEST_F(ToolbarsTest, PicturesGoOnTheIconButtons) {
  hub_->mTallyvaneIcon = std::make_shared<platform::office::Picture>("icon.bmp", 16, 16, 24);
  hub_->mTallyvaneRefreshIcon = std::make_shared<platform::office::Picture>("refresh.bmp", 16, 16, 24);
  auto explorer = OpenExplorer();
  auto standard = explorer->CommandBars()->Item("Standard");
  auto refresh = std::dynamic_pointer_cast<platform::office::CommandBarButton>(
      standard->FindControl({.tag = "Refre&sh Tallyvane12"}));
  EXPECT_EQ(refresh->Picture(), hub_->mTallyvaneRefreshIcon);
  auto ticks = std::dynamic_pointer_cast<platform::office::CommandBarButton>(
      standard->FindControl({.tag = "Clear Ticks12"}));
  EXPECT_EQ(ticks->Picture(), hub_->mTallyvaneIcon);
  EXPECT_EQ(LogLines("no icon"), 0);
}

}  // namespace
