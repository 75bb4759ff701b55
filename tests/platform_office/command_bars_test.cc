/*
 * Exercises the command-bar object model built from the explorer template: bars hold controls
 * through CommandBarControls, pop-ups hold a bar of their own, and buttons and combo boxes raise
 * events to the sinks subscribed to them. CommandBars records user actions and raises
 * BuiltInCommand when a built-in control's command runs. Errors surface as automation error
 * numbers, which ErrorNumberOf reads, and positions are 1-based throughout.
 */
#include "platform/office/command_bars.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/describe_bars.h"
#include "tests/platform_office/expect_error.h"

namespace platform::office {
namespace {

// Collects the caption of each control in collection order.
std::vector<std::string> Captions(const std::shared_ptr<CommandBarControls>& controls) {
  std::vector<std::string> out;
  for (const auto& c : *controls) out.push_back(c->Caption());
  return out;
}

// Casts to the concrete control type. If the control is of another type, it records a test failure
// without stopping the test and returns null.
template <typename T>
std::shared_ptr<T> As(const std::shared_ptr<CommandBarControl>& control) {
  auto typed = std::dynamic_pointer_cast<T>(control);
  EXPECT_TRUE(typed);
  return typed;
}

class ExplorerBarsTest : public ::testing::Test {
 protected:
  // Every test starts from fresh bars made from the template; standard_ is the "Standard" bar with
  // its two controls.
  std::shared_ptr<CommandBars> bars_ = CommandBars::Create(ExplorerBarsTemplate());
  std::shared_ptr<CommandBar> standard_ = bars_->Item("Standard");
};

TEST_F(ExplorerBarsTest, AddPutsControlsInFrontOfAPositionOrAtTheEnd) {
  auto controls = standard_->Controls();  // "Open Series", "Help"
  const int help = 2;
  // The arguments after the type are the id, the parameter, the position to insert before, and the
  // temporary flag.
  for (const char* caption : {"a", "b", "c"}) {
    // Each insert goes in front of whatever now stands at position 2, which pushes the earlier
    // inserts to the right.
    controls->Add(kControlButton, std::nullopt, std::nullopt, help, true)->SetCaption(caption);
  }
  controls->Add(kControlButton)->SetCaption("end");
  // Repeated inserts at one position stand in reverse order of insertion.
  EXPECT_EQ(Captions(controls), (std::vector<std::string>{"Open Series", "c", "b", "a", "Help", "end"}));
  EXPECT_EQ(controls->Item(5)->Id(), kIdHelpButton);
  // Item takes either a position or a caption, and "b" now stands third.
  EXPECT_EQ(controls->Item("b")->Index(), 3);
  // Position 0 comes before the first index and 8 lies past the end of the six controls, so both
  // raise kErrInvalidCall.
  for (int bad : {0, 8}) {
    EXPECT_EQ(ErrorNumberOf([&] { controls->Add(kControlButton, std::nullopt, std::nullopt, bad); }),
              kErrInvalidCall);
  }
}

TEST_F(ExplorerBarsTest, MissingNamesRaiseAndFindControlGivesNothing) {
  EXPECT_EQ(ErrorNumberOf([&] { bars_->Item("Tallyvane"); }), kErrSubscript);
  // Only "Menu Bar" and "Standard" exist, so index 3 is out of range.
  EXPECT_EQ(ErrorNumberOf([&] { bars_->Item(3); }), kErrSubscript);
  EXPECT_EQ(ErrorNumberOf([&] { standard_->Controls()->Item("&Tallyvane"); }), kErrSubscript);
  // An id that names no built-in control is refused.
  EXPECT_EQ(ErrorNumberOf([&] { standard_->Controls()->Add(kControlButton, 424242); }), kErrInvalidCall);

  auto menu = bars_->Item("Menu Bar");
  auto help_menu = menu->FindControl({.id = kIdHelpMenu});
  ASSERT_TRUE(help_menu);
  EXPECT_EQ(help_menu->Index(), 4);
  // Only the bar itself is searched, not the entries of its pop-ups.
  EXPECT_FALSE(menu->FindControl({.id = kIdHelpButton}));
  EXPECT_TRUE(As<CommandBarPopup>(help_menu)->CommandBar()->FindControl({.id = kIdHelpButton}));

  auto planted = menu->Controls()->Add(kControlPopup, std::nullopt, std::nullopt, std::nullopt, true);
  planted->SetTag("&Tallyvane1");
  EXPECT_FALSE(menu->FindControl({.tag = "&Tallyvane"}));  // the tag must match exactly
  planted->SetTag("&Tallyvane");
  EXPECT_EQ(menu->FindControl({.tag = "&Tallyvane"}), planted);
}

TEST_F(ExplorerBarsTest, BuiltInIdsMakeTheBuiltInControl) {
  auto bar = bars_->Add("Tallyvane");
  // Passing the face id of the built-in help button as the id makes a copy of that built-in
  // control, with its id and caption. The parameter is the one passed here.
  auto copy_of_help = bar->Controls()->Add(kControlButton, standard_->FindControl({.id = kIdHelpButton})->FaceId(),
                                           std::string("Help1"));
  EXPECT_EQ(copy_of_help->Id(), kIdHelpButton);
  EXPECT_EQ(copy_of_help->Caption(), "Help");
  EXPECT_EQ(copy_of_help->Parameter(), "Help1");
  // A built-in pop-up id brings its built-in entries along with it.
  auto popup = As<CommandBarPopup>(bar->Controls()->Add(kControlPopup, kIdNextItem));
  EXPECT_EQ(Captions(popup->Controls()), (std::vector<std::string>{"Next Item", "Last Item"}));
  // The pop-up's controls and the controls of its bar are the same collection object.
  EXPECT_EQ(popup->Controls(), popup->CommandBar()->Controls());
  auto plain = bar->Controls()->Add(kControlButton);
  EXPECT_EQ(plain->Id(), kCustomControlId);
  EXPECT_FALSE(plain->BuiltIn());
}

TEST_F(ExplorerBarsTest, ClickReachesEverySinkInOrderAndIsRecorded) {
  auto button = As<CommandBarButton>(standard_->Controls()->Add(kControlButton));
  button->SetCaption("Refre&sh Tallyvane");
  button->SetTag("Refre&sh Tallyvane12");
  std::vector<std::string> calls;
  // Sinks run in subscription order and share one cancel flag, so the second sink sees what the
  // first one set. UserClick returns the final value of the flag.
  auto first = button->Click.Subscribe([&](std::shared_ptr<CommandBarButton> ctrl, bool& cancel) {
    calls.push_back("first " + ctrl->Tag());
    cancel = true;
  });
  auto second = button->Click.Subscribe([&](std::shared_ptr<CommandBarButton>, bool& cancel) {
    calls.push_back(cancel ? "second sees cancel" : "second");
  });
  EXPECT_TRUE(button->UserClick());
  EXPECT_EQ(calls, (std::vector<std::string>{"first Refre&sh Tallyvane12", "second sees cancel"}));

  // Reset ends a subscription, so the remaining sink now starts with cancel false.
  first.Reset();
  calls.clear();
  EXPECT_FALSE(button->UserClick());
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  // Each user click is recorded with the button's tag and with whether the default was cancelled.
  ASSERT_EQ(bars_->Actions().size(), 2u);
  EXPECT_EQ(bars_->Actions()[0].action, "Click");
  EXPECT_EQ(bars_->Actions()[0].tag, "Refre&sh Tallyvane12");
  EXPECT_TRUE(bars_->Actions()[0].cancel_default);
  EXPECT_FALSE(bars_->Actions()[1].cancel_default);
}

TEST_F(ExplorerBarsTest, ASinkMayEndSubscriptionsAndReleaseTheControl) {
  auto button = As<CommandBarButton>(standard_->Controls()->Add(kControlButton, std::nullopt, std::nullopt,
                                                                std::nullopt, true));
  Subscription first, second;
  int second_calls = 0;
  // While the click is running, this sink ends both subscriptions and drops the test's references
  // to the bar and to the bars. The second sink must then not be called, and no sink may be left.
  // The local button keeps the control itself alive.
  first = button->Click.Subscribe([&](std::shared_ptr<CommandBarButton>, bool&) {
    second.Reset();      // the teardown of a wrapper inside its own handler
    first.Reset();
    standard_.reset();
    bars_.reset();       // the window goes away meanwhile
  });
  second = button->Click.Subscribe([&](std::shared_ptr<CommandBarButton>, bool&) { ++second_calls; });
  button->UserClick();
  EXPECT_EQ(second_calls, 0);
  EXPECT_EQ(button->Click.SinkCount(), 0u);
}

TEST_F(ExplorerBarsTest, BuiltInButtonsRunTheirCommandUnlessCancelled) {
  auto open_series = As<CommandBarButton>(standard_->FindControl({.id = kIdOpenSeries}));
  std::vector<int> ran;
  // BuiltInCommand fires whenever a built-in control's command runs.
  auto host = bars_->BuiltInCommand.Subscribe([&](std::shared_ptr<CommandBarControl> c) { ran.push_back(c->Id()); });
  open_series->Execute();
  open_series->UserClick();
  auto veto = open_series->Click.Subscribe([](std::shared_ptr<CommandBarButton>, bool& cancel) { cancel = true; });
  open_series->UserClick();
  EXPECT_EQ(ran, (std::vector<int>{kIdOpenSeries, kIdOpenSeries}));
  std::vector<std::string> actions;
  for (const auto& a : bars_->Actions()) actions.push_back(a.action);
  // An uncancelled click records "Click" and then the "Execute" of the command it runs. The vetoed
  // click records only "Click" and runs nothing, so ran holds two entries: one from the direct
  // Execute and one from the first click.
  EXPECT_EQ(actions, (std::vector<std::string>{"Execute", "Click", "Execute", "Click"}));
}

TEST_F(ExplorerBarsTest, ComboChangeComesOnlyFromTheUser) {
  auto combo = As<CommandBarComboBox>(standard_->Controls()->Add(kControlComboBox));
  int changes = 0;
  std::string seen;
  auto sub = combo->Change.Subscribe([&](std::shared_ptr<CommandBarComboBox> c) {
    ++changes;
    seen = c->Text();
  });
  // AddItem appends unless it is given a 1-based position. Inserting at 1 puts the new item first,
  // ahead of beta, Alpha and No Project, so Alpha is third.
  for (const char* p : {"beta", "Alpha", "No Project"}) combo->AddItem(p);
  combo->AddItem("Set Tallyvane project", 1);
  combo->SetListIndex(1);
  EXPECT_EQ(combo->Text(), "Set Tallyvane project");
  combo->SetText("Alpha");
  EXPECT_EQ(combo->ListIndex(), 3);
  // Setting the index or the text from code moves the other value but raises no Change.
  EXPECT_EQ(changes, 0);

  combo->UserPick(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(seen, "beta");
  // Typed text that is not in the list sets the list index to 0.
  combo->UserType("gamma");
  EXPECT_EQ(seen, "gamma");
  EXPECT_EQ(combo->ListIndex(), 0);
  // The list holds four items, so position 5 is out of range, and so is inserting at 7.
  EXPECT_EQ(ErrorNumberOf([&] { combo->UserPick(5); }), kErrInvalidCall);
  EXPECT_EQ(ErrorNumberOf([&] { combo->AddItem("x", 7); }), kErrInvalidCall);
  // Clear empties both the list and the text.
  combo->Clear();
  EXPECT_EQ(combo->ListCount(), 0);
  EXPECT_EQ(combo->Text(), "");
}

TEST_F(ExplorerBarsTest, TheUserCannotUseWhatIsGoneHiddenOrDisabled) {
  auto button = As<CommandBarButton>(standard_->Controls()->Add(kControlButton));
  // A disabled control refuses the user's click, and so does a control on a hidden bar.
  button->SetEnabled(false);
  EXPECT_EQ(ErrorNumberOf([&] { button->UserClick(); }), kErrInvalidCall);
  button->SetEnabled(true);
  standard_->SetVisible(false);
  EXPECT_EQ(ErrorNumberOf([&] { button->UserClick(); }), kErrInvalidCall);
  button->Delete();
  // A deleted control raises kErrObjectRequired when it is used, here when its caption is read,
  // and the bar is left with its two template controls. The built-in bar itself cannot be deleted.
  EXPECT_EQ(ErrorNumberOf([&] { button->Caption(); }), kErrObjectRequired);
  EXPECT_EQ(standard_->Controls()->Count(), 2);
  EXPECT_EQ(ErrorNumberOf([&] { standard_->Delete(); }), kErrAutomation);
}

TEST_F(ExplorerBarsTest, BarsThatAreNotReadyRaiseForTheFirstReads) {
  // The next two reads of any kind fail with kErrAutomation. After that, Item works and returns
  // the same bar object.
  bars_->SetNotReadyReads(2);
  EXPECT_EQ(ErrorNumberOf([&] { bars_->Item("Standard"); }), kErrAutomation);
  EXPECT_EQ(ErrorNumberOf([&] { bars_->Count(); }), kErrAutomation);
  EXPECT_EQ(bars_->Item("Standard"), standard_);
}

TEST_F(ExplorerBarsTest, TreesDescribeThemselvesForDumps) {
  // Inserting before position 1 shifts the template controls to 2 and 3. The dump indents two
  // spaces per level and gives the index, the type, an id for built-in controls only, the quoted
  // caption, the tag, and the temporary, hidden and disabled flags.
  auto menu = As<CommandBarPopup>(standard_->Controls()->Add(kControlPopup, std::nullopt, std::nullopt, 1, true));
  menu->SetCaption("&Tallyvane");
  menu->SetTag("&Tallyvane1");
  menu->Controls()->Add(kControlButton, std::nullopt, std::nullopt, std::nullopt, true)->SetVisible(false);
  standard_->FindControl({.id = kIdHelpButton})->SetEnabled(false);
  EXPECT_EQ(DescribeBars({standard_->Snapshot(false)}),
            "\"Standard\" visible position 1\n"
            "  1 pop-up \"&Tallyvane\" tag \"&Tallyvane1\" temporary\n"
            "    1 button \"\" temporary hidden\n"
            "  2 button id 5497 \"Open Series\"\n"
            "  3 button id 984 \"Help\" disabled\n");
}

}  // namespace
}  // namespace platform::office
