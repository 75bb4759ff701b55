/*
 * Tests one stored set of inspector bars kept by the store. Each NewInspectorBars call returns a
 * window that starts as a copy of that set. Changes made in a window are written back to the
 * store, except controls added as temporary, and windows already open keep their own bars.
 * BuildProductBar plays the changes an activity window makes, and later windows are checked
 * against the store. A separate test checks that explorer bars made from their own template touch
 * neither the store nor that template.
 */
#include "platform/office/inspector_bar_store.h"

#include <gtest/gtest.h>

#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"

namespace platform::office {
namespace {

// Names come in the collection's own order, so a comparison also checks the order of the bars.
std::vector<std::string> BarNames(const std::shared_ptr<CommandBars>& bars) {
  std::vector<std::string> names;
  for (const auto& bar : *bars) names.push_back(bar->Name());
  return names;
}

// Ids come in control order; a custom button with no built-in id shows here as kCustomControlId.
std::vector<int> Ids(const std::shared_ptr<CommandBar>& bar) {
  std::vector<int> ids;
  for (const auto& c : *bar->Controls()) ids.push_back(c->Id());
  return ids;
}

// What an activity window does to its bars: hide "Standard", add a stored
// "Tallyvane" bar with temporary buttons, stored built-ins and copies.
std::shared_ptr<CommandBar> BuildProductBar(const std::shared_ptr<CommandBars>& window) {
  auto standard = window->Item("Standard");
  standard->SetVisible(false);
  auto bar = window->Add("Tallyvane");
  bar->SetPosition(1);
  auto controls = bar->Controls();
  // The final true adds the button as temporary, so later windows are expected not to have it,
  // though this window does.
  controls->Add(kControlButton, kIdSaveAndClose, std::string("Save a&nd Close1"), std::nullopt, true);
  controls->Add(kControlButton, std::nullopt, std::string("Pro&ject Settings...1"), std::nullopt, true);
  controls->Add(kControlButton, kIdPrint);
  // The copy is made from the hidden "Standard" bar; the first test expects it in later windows as
  // a popup holding two controls.
  standard->FindControl({.id = kIdPreviousItem})->Copy(bar);
  return bar;
}

class InspectorBarStoreTest : public ::testing::Test {
 protected:
  // Each test gets a fresh store built from the inspector template, which holds "Menu Bar" and
  // "Standard".
  std::shared_ptr<InspectorBarStore> store_ = InspectorBarStore::Create(InspectorBarsTemplate());
};

// The window that made the changes shows all four controls, temporary ones included; a later
// window shows only the stored two.
TEST_F(InspectorBarStoreTest, ANewWindowCopiesTheStoredSetWithoutTemporaryControls) {
  auto activity = store_->NewInspectorBars();
  BuildProductBar(activity);
  EXPECT_EQ(Ids(activity->Item("Tallyvane")),
            (std::vector<int>{kIdSaveAndClose, kCustomControlId, kIdPrint, kIdPreviousItem}));

  auto mail = store_->NewInspectorBars();
  EXPECT_EQ(BarNames(mail), (std::vector<std::string>{"Menu Bar", "Standard", "Tallyvane"}));
  // Hiding "Standard" was written through, so a new window starts with it hidden.
  EXPECT_FALSE(mail->Item("Standard")->Visible());
  auto copied = mail->Item("Tallyvane");
  EXPECT_EQ(Ids(copied), (std::vector<int>{kIdPrint, kIdPreviousItem}));
  // Item counts from 1, so Item(2) is the copied control, which follows kIdPrint.
  auto popup = std::dynamic_pointer_cast<CommandBarPopup>(copied->Controls()->Item(2));
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->Controls()->Count(), 2);
}

TEST_F(InspectorBarStoreTest, RemovingTheBarWritesThroughButOpenWindowsKeepTheirs) {
  auto activity = store_->NewInspectorBars();
  BuildProductBar(activity);
  auto mail = store_->NewInspectorBars();

  // The hub takes the product bar out of the mail window and shows
  // "Standard" again; the activity window still shows its own.
  mail->Item("Tallyvane")->Delete();
  mail->Item("Standard")->SetVisible(true);
  // The activity window opened earlier is unchanged by the deletion in the mail window.
  EXPECT_EQ(BarNames(activity), (std::vector<std::string>{"Menu Bar", "Standard", "Tallyvane"}));
  EXPECT_FALSE(activity->Item("Standard")->Visible());

  // Both the deletion and the shown "Standard" reached the store, so a window opened now sees
  // them.
  auto later = store_->NewInspectorBars();
  EXPECT_EQ(BarNames(later), (std::vector<std::string>{"Menu Bar", "Standard"}));
  EXPECT_TRUE(later->Item("Standard")->Visible());
}

TEST_F(InspectorBarStoreTest, TemporaryChangesAreNotWrittenThrough) {
  auto first = store_->NewInspectorBars();
  auto standard = first->Item("Standard");
  // Only this temporary button and its caption stay out of the store; the caption change and the
  // deletion below are written through.
  auto temp = standard->Controls()->Add(kControlButton, std::nullopt, std::nullopt, 1, true);
  temp->SetCaption("temporary");
  standard->FindControl({.id = kIdDelete})->SetCaption("Remove");
  standard->FindControl({.id = kIdPrint})->Delete();

  auto second = store_->NewInspectorBars();
  auto stored = second->Item("Standard");
  // kIdPrint is gone and no custom id appears, so the temporary button was not stored.
  EXPECT_EQ(Ids(stored), (std::vector<int>{kIdSaveAndClose, kIdDelete, kIdPreviousItem, kIdNextItem,
                                           kIdHelpButton}));
  EXPECT_EQ(stored->FindControl({.id = kIdDelete})->Caption(), "Remove");
}

TEST_F(InspectorBarStoreTest, ExplorerBarsWriteNothingAnywhere) {
  auto explorer = CommandBars::Create(ExplorerBarsTemplate());
  explorer->Add("Tallyvane");
  // The store still holds its two template bars after a bar is added to an explorer set.
  EXPECT_EQ(store_->StoredBars().size(), 2u);
  // A new explorer set still has two bars, so the added bar did not change the explorer template
  // either.
  EXPECT_EQ(CommandBars::Create(ExplorerBarsTemplate())->Count(), 2);
}

}  // namespace
}  // namespace platform::office
