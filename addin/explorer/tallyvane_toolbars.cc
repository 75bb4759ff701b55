/*
 * Builds and tears down the add-in's controls in one explorer window, numbered by the window's id
 * so that tags differ between windows. CreateToolbars, which Initialize must precede, shows
 * Outlook's "Standard" bar and inserts three buttons and the project combo box there. It then adds
 * the product pop-up, its menu entries and the Help sub-menu to "Menu Bar" from the static entry
 * tables. Bind and BindCombo keep each control with its event subscription, and each handler holds
 * the object through a Keeper while it runs a command inside a HostCall. Terminate resets the
 * subscriptions and deletes the controls it holds.
 */
#include "addin/explorer/tallyvane_toolbars.h"

#include <optional>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/revision.h"
#include "addin/explorer/self_keeper.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/hub/windows_service.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/explorer.h"

using platform::office::CommandBar;
using platform::office::CommandBarButton;
using platform::office::CommandBarComboBox;
using platform::office::CommandBarControl;
using platform::office::CommandBarPopup;
using platform::office::CommandBars;
using platform::office::kButtonIconAndCaption;
using platform::office::kControlButton;
using platform::office::kControlComboBox;
using platform::office::kControlPopup;

// How an entry looks: kPlain keeps the default style with no picture, kRefresh gets icon and
// caption with the refresh picture, kProductIcon gets icon and caption with the product icon.
enum class MenuLook { kPlain, kRefresh, kProductIcon };

// One menu button: the command its click runs, the TallyvaneStrings member read for its caption at
// build time, and whether a group line stands above it.
struct TallyvaneToolbars::MenuEntry {
  Command command;
  std::string TallyvaneStrings::*caption;
  bool begin_group;
  MenuLook look;
};

namespace {

using Entry = TallyvaneToolbars::MenuEntry;
using T = TallyvaneToolbars;

// The product menu, top to bottom; the Help sub-menu follows the reports
// entry, and the quick start entry stands below it.
const Entry kMainEntries[] = {
    {T::kRefreshTasklog, &TallyvaneStrings::mToolbarTriggerSync, true, MenuLook::kRefresh},
    {T::kGoToTasklog, &TallyvaneStrings::mToolbarGoTLCalendar, false, MenuLook::kPlain},
    {T::kTableTasklog, &TallyvaneStrings::mToolbarTableView, false, MenuLook::kPlain},
    {T::kViewSettings, &TallyvaneStrings::mToolbarViewSettings, true, MenuLook::kProductIcon},
    {T::kSetProject, &TallyvaneStrings::mToolbarSetProject, false, MenuLook::kPlain},
    {T::kCreateReport, &TallyvaneStrings::mToolbarTriggerReport, true, MenuLook::kProductIcon},
};
// The Help sub-menu's entries; the two begin_group flags put a line above Updates and above About.
const Entry kHelpEntries[] = {
    {T::kFAQ, &TallyvaneStrings::mToolbarFAQ, false, MenuLook::kPlain},
    {T::kUpdates, &TallyvaneStrings::mToolbarUpdates, true, MenuLook::kPlain},
    {T::kReportProblem, &TallyvaneStrings::mToolbarTriggerProblemReport, false, MenuLook::kPlain},
    {T::kAbout, &TallyvaneStrings::mToolbarAbout, true, MenuLook::kPlain},
};
// Added after the Help sub-menu, so it lands below it, with a line above.
const Entry kQuickStartEntry = {T::kQuickStart, &TallyvaneStrings::mToolbarViewQuickstart, true,
                                MenuLook::kPlain};

constexpr int kComboWidth = 190;
constexpr char kProjectTooltip[] = "In 'List' view, check activities then set project";
constexpr char kClearChecksTooltip[] = "Uncheck all selected items in the list view";
constexpr char kComboText[] = "Set Tallyvane Project:";

// The position of the first control on `bar` with `id`, or none.
std::optional<int> PositionOf(CommandBar& bar, int id) {
  // Office collections count from 1, so the scan runs from 1 to Count; a bar without the id gives
  // nullopt.
  auto controls = bar.Controls();
  for (int index = 1; index <= controls->Count(); ++index) {
    if (controls->Item(index)->Id() == id) return index;
  }
  return std::nullopt;
}

template <typename Control>
Control& Typed(const std::shared_ptr<CommandBarControl>& control) {
  // A dynamic_cast to the concrete control type; a control of another type gives a null pointer,
  // which is handed to Required.
  auto* typed = dynamic_cast<Control*>(control.get());
  return Required(typed);
}

}  // namespace

void TallyvaneToolbars::Initialize(WindowsHub* main, LogSink* LogObj, int32_t id) {
  // These steps have no log, so a failure while storing the members goes unrecorded; the revision
  // line follows only when a log was given.
  GuardedSteps steps(nullptr, "", "");
  steps.Run([&] {
    mTraceInfo = "TLToolbars: " + std::to_string(id);
    mId = id;
    mLog = LogObj;
    mMain = main;
    mCalls = &Required(main).Calls();
  });
  steps.Run([&] {
    if (mLog != nullptr) mLog->Out(mTraceInfo, std::string("Initialize ") + kExplorerRevision);
  });
}

const TallyvaneStrings& TallyvaneToolbars::Strings() const { return Required(Required(mMain).Strings()); }

// Appends the window's id, e.g. "Help" in window 3 becomes "Help3", so each window's tags differ.
std::string TallyvaneToolbars::Numbered(const std::string& text) const { return text + std::to_string(mId); }

bool TallyvaneToolbars::CreateToolbars(const std::shared_ptr<platform::outlook::Explorer>& Explorer) {
  GuardedSteps steps(mLog, mTraceInfo, "toolbars create error ", " ", mStepLabel);
  mStepLabel = "CommandBars";
  std::shared_ptr<CommandBars> bars;
  // A window that is not fully open refuses its bars: nothing is built yet.
  if (!steps.Attempt([&] {
        bars = Required(Explorer.get()).CommandBars();
        bars->Count();
      })) {
    steps.Trace("too soon, try to create toolbar again later");
    return false;
  }
  std::shared_ptr<CommandBar> standard;
  // "Standard" is shown and gets its controls on each call that passes the probe; without it the
  // menu bar is still built.
  steps.Attempt([&] { standard = bars->Item(Strings().mOutlookStandardToolbarName); });
  if (standard != nullptr) {
    steps.Run([&] { standard->SetVisible(true); });
    AddStandardControls(*standard, steps);
    standard.reset();
  }

  std::shared_ptr<CommandBar> menu_bar;
  steps.Attempt([&] { menu_bar = bars->Item("Menu Bar"); });
  mStepLabel = "delete old controls";
  if (menu_bar != nullptr) {
    // A pop-up left by an earlier build in this window; errors ignored.
    steps.Attempt([&] {
      auto controls = menu_bar->Controls();
      // Deletes the control that the bar's Controls find under the accessible product name, at
      // most once per control counted; the first lookup or deletion that fails ends the loop.
      for (int left = controls->Count(); left > 0; --left) controls->Item(Strings().mLogNameAccessible)->Delete();
    });
  }
  steps.Trace("Create TL Menu Items: " + std::to_string(mId));
  // A window without "Menu Bar" still counts as done.
  if (menu_bar == nullptr) return true;

  mStepLabel = "findControl";
  std::shared_ptr<CommandBarControl> existing;
  // A control on the menu bar tagged with the accessible product name is taken as the pop-up; then
  // neither the menu is built nor the project list refilled.
  steps.Run([&] { existing = menu_bar->FindControl({.tag = Strings().mLogNameAccessible}); });
  if (existing != nullptr) {
    mProductMenu = std::dynamic_pointer_cast<CommandBarPopup>(existing);
    return true;
  }
  AddProductMenu(*menu_bar, steps);
  // Fills the combo box made by AddStandardControls with the hub's projects.
  RefreshProjectList();
  return true;
}

void TallyvaneToolbars::AddStandardControls(CommandBar& standard, GuardedSteps& steps) {
  mStepLabel = "Find help";
  std::optional<int> help;
  steps.Run([&] { help = PositionOf(standard, platform::office::kIdHelpButton); });
  if (help) steps.Trace("found help");
  // Every insert goes in front of the help button's first position, so
  // each lands in front of the one inserted before it.
  const int before = help.value_or(0);
  const std::string n = std::to_string(mId);

  // Parameter and tag both carry the id, e.g. id 3 gives the tag "Clear Selection32"; each
  // property is its own step, so one failure leaves the others set.
  auto clear_checks = AddStandardControl(standard, kControlButton, "Clear Checks" + n + "2", before, false, steps);
  steps.Run([&] { Required(clear_checks.get()).SetCaption("&Unselect all"); });
  steps.Run([&] { Required(clear_checks.get()).SetTag("Clear Selection" + n + "2"); });
  steps.Run([&] { Required(clear_checks.get()).SetVisible(true); });
  steps.Run([&] { Typed<CommandBarButton>(clear_checks).SetStyle(kButtonIconAndCaption); });
  steps.Run([&] { Required(clear_checks.get()).SetTooltipText(kClearChecksTooltip); });
  SetProductIcon(clear_checks.get(), "no icon", true, steps);
  // Bound under kClearChecks, so a click runs that command and Terminate deletes the button.
  Bind(kClearChecks, clear_checks);

  const std::string project_tag = "Set Project" + n + "3";
  auto combo = AddStandardControl(standard, kControlComboBox, project_tag, before, true, steps);
  steps.Run([&] { Required(combo.get()).SetCaption("&Project: "); });
  steps.Run([&] { Required(combo.get()).SetTag(project_tag); });
  steps.Run([&] { Required(combo.get()).SetVisible(true); });
  steps.Run([&] { Typed<CommandBarComboBox>(combo).SetStyle(platform::office::kComboLabel); });
  steps.Run([&] { Typed<CommandBarComboBox>(combo).SetText(kComboText); });
  steps.Run([&] { Required(combo.get()).SetEnabled(true); });
  steps.Run([&] { Required(combo.get()).SetWidth(kComboWidth); });
  // The prompt entry stands at index 1 and is selected, so the box shows it until a project is
  // picked.
  steps.Run([&] { Typed<CommandBarComboBox>(combo).AddItem(Strings().mSetProjectForTicked, 1); });
  steps.Run([&] { Typed<CommandBarComboBox>(combo).SetListIndex(1); });
  steps.Run([&] { Required(combo.get()).SetTooltipText(kProjectTooltip); });
  // The combo answers its Change event, not a click, through mProjectSetButton_Change.
  BindCombo(combo);

  const std::string ticks_tag = "Clear Ticks" + n + "2";
  auto clear_ticks = AddStandardControl(standard, kControlButton, ticks_tag, before, false, steps);
  steps.Run([&] { Required(clear_ticks.get()).SetCaption(""); });
  steps.Run([&] { Required(clear_ticks.get()).SetTag(ticks_tag); });
  steps.Run([&] { Required(clear_ticks.get()).SetVisible(true); });
  steps.Run([&] { Typed<CommandBarButton>(clear_ticks).SetStyle(kButtonIconAndCaption); });
  steps.Run([&] { Required(clear_ticks.get()).SetTooltipText(kProjectTooltip); });
  SetProductIcon(clear_ticks.get(), "no icon", true, steps);
  // Kept only so that Terminate can delete it; no click handler is bound.
  mClearTicksButton = std::dynamic_pointer_cast<CommandBarButton>(clear_ticks);

  std::string refresh_caption;
  steps.Run([&] { refresh_caption = Strings().mToolbarTriggerSync; });
  // The refresh button's tag is the sync caption followed by the id and "2".
  const std::string refresh_tag = refresh_caption + n + "2";
  auto refresh = AddStandardControl(standard, kControlButton, refresh_tag, before, false, steps);
  steps.Run([&] { Required(refresh.get()).SetCaption(refresh_caption); });
  steps.Run([&] { Required(refresh.get()).SetTag(refresh_tag); });
  steps.Run([&] { Required(refresh.get()).SetVisible(true); });
  steps.Run([&] { Typed<CommandBarButton>(refresh).SetStyle(kButtonIconAndCaption); });
  SetRefreshPicture(refresh.get(), steps);
  Bind(kRefreshButton, refresh);
}

std::shared_ptr<CommandBarControl> TallyvaneToolbars::AddStandardControl(CommandBar& standard, int type,
                                                                        const std::string& parameter, int before,
                                                                        bool combo, GuardedSteps& steps) {
  // `which` only labels the trace and the step: "1" when the control is placed before the help
  // button, "2" when it is appended.
  const char* which = before > 0 ? "1" : "2";
  mStepLabel = std::string(combo ? "add ps button " : "add button ") + which;
  steps.Trace(std::string(combo ? "add proj button " : "add ") + which);
  std::shared_ptr<CommandBarControl> control;
  steps.Run([&] {
    // A `before` of 0 or less passes no position, so the control is appended at the end.
    control = standard.Controls()->Add(type, std::nullopt, parameter,
                                       before > 0 ? std::optional<int>(before) : std::nullopt, true);
  });
  return control;
}

void TallyvaneToolbars::SetProductIcon(CommandBarControl* control, const char* missing, bool log_set,
                                       GuardedSteps& steps) {
  mStepLabel = "set icon";
  WindowsHub& hub = Required(mMain);
  // Without a loaded icon the button gets no picture and only the `missing` text is traced.
  if (hub.mTallyvaneIcon == nullptr) {
    steps.Trace(missing);
    return;
  }
  steps.Run([&] {
    // Only a button takes a picture; the mask is set from the hub's matching mask image.
    auto& button = Required(dynamic_cast<CommandBarButton*>(control));
    button.SetPicture(hub.mTallyvaneIcon);
    button.SetMask(hub.mTallyvaneIconMask);
  });
  if (log_set) steps.Trace("set icon");
}

void TallyvaneToolbars::SetRefreshPicture(CommandBarControl* control, GuardedSteps& steps) {
  mStepLabel = "set icon";
  WindowsHub& hub = Required(mMain);
  if (hub.mTallyvaneRefreshIcon == nullptr) {
    steps.Trace("no refresh icon");
    return;
  }
  steps.Run([&] {
    auto& button = Required(dynamic_cast<CommandBarButton*>(control));
    button.SetPicture(hub.mTallyvaneRefreshIcon);
    button.SetMask(hub.mTallyvaneRefreshMaskIcon);
  });
  steps.Trace("set refresh icon");
}

void TallyvaneToolbars::AddProductMenu(CommandBar& menu_bar, GuardedSteps& steps) {
  mStepLabel = "Find help";
  std::optional<int> help;
  // The product pop-up goes in front of the Help menu when it is found, otherwise at the end of
  // the menu bar.
  steps.Run([&] { help = PositionOf(menu_bar, platform::office::kIdHelpMenu); });
  if (help) steps.Trace("found help");
  mStepLabel = help ? "add button 1" : "add button 2";
  steps.Trace(help ? "add 1" : "add 2");
  steps.Run([&] {
    mProductMenu = std::dynamic_pointer_cast<CommandBarPopup>(
        menu_bar.Controls()->Add(kControlPopup, std::nullopt, std::nullopt, help, true));
  });
  steps.Run([&] { Required(mProductMenu.get()).SetCaption(Strings().mLogNameAccessible); });
  // The caption is the accessible name; the tag adds the window id to it.
  steps.Run([&] { Required(mProductMenu.get()).SetTag(Numbered(Strings().mLogNameAccessible)); });
  steps.Run([&] { Required(mProductMenu.get()).SetVisible(true); });

  // Order matters: first the main entries, then the Help sub-menu, then the quick start entry
  // appended last so it sits below Help.
  AddMenuEntries(mProductMenu, std::begin(kMainEntries), std::end(kMainEntries), steps);
  steps.Run([&] {
    mHelpMenu = std::dynamic_pointer_cast<CommandBarPopup>(
        Required(mProductMenu.get()).Controls()->Add(kControlPopup, std::nullopt, std::nullopt, std::nullopt, true));
  });
  steps.Run([&] { Required(mHelpMenu.get()).SetCaption(Strings().mToolbarHelp); });
  steps.Run([&] { Required(mHelpMenu.get()).SetTag(Numbered(Strings().mToolbarHelp)); });
  steps.Run([&] { Required(mHelpMenu.get()).SetVisible(true); });
  steps.Run([&] { Required(mHelpMenu.get()).SetBeginGroup(true); });
  AddMenuEntries(mHelpMenu, std::begin(kHelpEntries), std::end(kHelpEntries), steps);
  AddMenuEntries(mProductMenu, &kQuickStartEntry, &kQuickStartEntry + 1, steps);
}

void TallyvaneToolbars::AddMenuEntries(const std::shared_ptr<CommandBarPopup>& popup, const MenuEntry* first,
                                       const MenuEntry* last, GuardedSteps& steps) {
  for (const MenuEntry* entry = first; entry != last; ++entry) {
    std::shared_ptr<CommandBarControl> control;
    steps.Run([&] {
      // Each entry appends a button to `popup`, so the order of the table is the order of the
      // menu.
      control = Required(popup.get()).Controls()->Add(kControlButton, std::nullopt, std::nullopt, std::nullopt, true);
    });
    std::string caption;
    // Reads the caption through the pointer to member, so the current strings' text is used; the
    // tag is that caption plus the window id.
    steps.Run([&] { caption = Strings().*(entry->caption); });
    steps.Run([&] { Required(control.get()).SetCaption(caption); });
    steps.Run([&] { Required(control.get()).SetTag(Numbered(caption)); });
    steps.Run([&] { Required(control.get()).SetVisible(true); });
    if (entry->begin_group) steps.Run([&] { Required(control.get()).SetBeginGroup(true); });
    // Only entries other than kPlain get the icon-and-caption style and a picture; kProductIcon
    // entries trace "no settings icon" when the hub has no icon.
    if (entry->look != MenuLook::kPlain) {
      steps.Run([&] { Typed<CommandBarButton>(control).SetStyle(kButtonIconAndCaption); });
      if (entry->look == MenuLook::kRefresh) {
        SetRefreshPicture(control.get(), steps);
      } else {
        SetProductIcon(control.get(), "no settings icon", false, steps);
      }
    }
    // Bound even when the control could not be made; Bind then stores null and subscribes nothing.
    Bind(entry->command, control);
  }
}

void TallyvaneToolbars::Bind(Command command, const std::shared_ptr<CommandBarControl>& control) {
  auto button = std::dynamic_pointer_cast<CommandBarButton>(control);
  BoundButton& member = mCommands[command];
  // Binding the same command again first drops its old subscription, so only the latest control
  // answers it.
  member.subscription.Reset();
  member.control = button;
  if (button == nullptr) return;
  member.subscription = button->Click.Subscribe(
      [keep = Keeper(this), command](const std::shared_ptr<CommandBarButton>& /*Ctrl*/, bool& /*CancelDefault*/) {
        auto self = keep();
        if (self == nullptr || self->mCalls == nullptr) return;
        // The command runs inside a HostCall scope built on the hub's host calls.
        HostCall call(*self->mCalls);
        self->RunCommand(command);
      });
}

void TallyvaneToolbars::BindCombo(const std::shared_ptr<CommandBarControl>& control) {
  // Only one combo is followed: a new one replaces the old subscription and pointer, and a control
  // that is no combo box leaves none.
  mProjectSetSubscription.Reset();
  mProjectSetButton = std::dynamic_pointer_cast<CommandBarComboBox>(control);
  if (mProjectSetButton == nullptr) return;
  mProjectSetSubscription =
      mProjectSetButton->Change.Subscribe([keep = Keeper(this)](const std::shared_ptr<CommandBarComboBox>& Ctrl) {
        auto self = keep();
        if (self == nullptr || self->mCalls == nullptr) return;
        HostCall call(*self->mCalls);
        self->mProjectSetButton_Change(Ctrl);
      });
}

void TallyvaneToolbars::ListAvailable(bool available) {
  // Quiet steps: a missing table entry or a failed read changes nothing and logs nothing.
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] {
    auto& entry = Required(mCommands[kTableTasklog].control.get());
    // Enabled is set only when it differs from `available`.
    if (entry.Enabled() != available) entry.SetEnabled(available);
  });
}

void TallyvaneToolbars::RefreshProjectList() {
  GuardedSteps quiet(nullptr, "", "");
  std::vector<std::string> projects;
  // Each step is attempted on its own, so a failed project read still leaves the prompt: projects
  // "A" and "B" give the prompt, A and B, with the prompt selected.
  quiet.Attempt([&] { Required(mProjectSetButton.get()).Clear(); });
  quiet.Attempt([&] { Required(mMain).GetProjects(projects, false, true, false); });
  quiet.Attempt([&] {
    for (const auto& project : projects) Required(mProjectSetButton.get()).AddItem(project);
  });
  quiet.Attempt([&] { Required(mProjectSetButton.get()).AddItem(Strings().mSetProjectForTicked, 1); });
  quiet.Attempt([&] { Required(mProjectSetButton.get()).SetListIndex(1); });
}

void TallyvaneToolbars::Terminate() {
  GuardedSteps steps(mLog, mTraceInfo, "Toolbars Terminate error ", " ", mStepLabel);
  steps.Trace("Toolbars cleanup: " + std::to_string(mId));
  mStepLabel = "clean up";
  // A second call, or a call without Initialize, finds mMain null and stops here, since the end of
  // this method clears it.
  if (mMain == nullptr) return;
  // The controls go with their handlers, so that no button is left that
  // nothing answers and a later connection builds its own once. A control
  // the window no longer has is no error.
  GuardedSteps quiet(nullptr, "", "");
  auto remove = [&](const auto& control) {
    if (control != nullptr) quiet.Attempt([&] { control->Delete(); });
  };
  // Each subscription is reset before its control is deleted.
  for (auto& member : mCommands) {
    member.subscription.Reset();
    remove(member.control);
    member.control.reset();
  }
  mProjectSetSubscription.Reset();
  remove(mProjectSetButton);
  remove(mClearTicksButton);
  // The Help sub-menu is deleted before the product pop-up that holds it.
  remove(mHelpMenu);
  remove(mProductMenu);
  mProjectSetButton.reset();
  mProductMenu.reset();
  mHelpMenu.reset();
  mClearTicksButton.reset();
  // Only mMain and mLog are cleared; mCalls stays as it was.
  mMain = nullptr;
  mLog = nullptr;
}
