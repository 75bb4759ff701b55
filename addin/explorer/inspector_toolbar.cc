// The product's bar of an activity window: it takes the place of Outlook's
// "Standard" bar and holds the window's own Save and Close, the project
// settings button, copies of some of Outlook's controls and a help button.
// The buttons carry the handler's number, so two windows never share a tag.
#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/self_keeper.h"
#include "addin/explorer/tallyvane_inspector.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/hub/toolbar_service.h"
#include "platform/office/built_in_controls.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_controls.h"

using platform::office::CommandBar;
using platform::office::CommandBarButton;
using platform::office::CommandBarControl;
using platform::office::kButtonIconAndCaption;
using platform::office::kControlButton;

namespace {

constexpr char kContext[] = "TLInspector";

// Required throws when the control is null or not a CommandBarButton, so a call made inside a step
// fails only that step.
CommandBarButton& AsButton(const std::shared_ptr<CommandBarControl>& control) {
  return Required(dynamic_cast<CommandBarButton*>(control.get()));
}

}  // namespace

void TallyvaneInspector::BindButton(BoundButton& member, const std::shared_ptr<CommandBarControl>& control,
                                    void (TallyvaneInspector::*handler)(bool&)) {
  // The old subscription is reset first, so rebinding never leaves two handlers on one member.
  member.subscription.Reset();
  member.control = std::dynamic_pointer_cast<CommandBarButton>(control);
  // A control that is not a button leaves the member with a null control and no subscription.
  if (member.control == nullptr) return;
  member.subscription = member.control->Click.Subscribe(
      [keep = Keeper(this), handler](const std::shared_ptr<CommandBarButton>& /*Ctrl*/, bool& CancelDefault) {
        auto self = keep();
        if (self == nullptr || self->terminated_ || self->mCalls == nullptr) return;
        HostCall call(*self->mCalls);
        ((*self).*handler)(CancelDefault);
      });
}

// Returns true only when the bar and both the Save-and-Close and the project-settings buttons
// exist. The help, print and delete buttons are not needed for success.
bool TallyvaneInspector::CreateMyToolbars() {
  GuardedSteps steps(mLog, kContext, "toolbars error ", "", mStepLabel);
  Trace("create my toolbars");
  std::shared_ptr<CommandBar> standard;
  std::shared_ptr<CommandBar> bar;
  steps.Run([&] {
    ToolbarUtils& utils = Required(mMain).ToolbarUtilsService();
    standard = utils.GetStandardToolBar(mInspector);
    // Without "Standard" its controls cannot be copied: it stays shown, and
    // the whole bar is made at the window's next activation.
    if (standard == nullptr) return;
    bar = utils.ReplaceStandardToolbar(mInspector, Strings().mLogName);
  });
  if (standard == nullptr) return false;
  // n, the handler's id, is appended to parameters and tags, which is what keeps two windows'
  // buttons apart.
  const std::string n = std::to_string(mId);
  // The face of one of "Standard"'s controls; none when it lacks it.
  auto face_of = [&](int id) {
    // face stays empty when "Standard" lacks the control or the lookup fails.
    std::optional<int> face;
    steps.Run([&] { face = Required(Required(standard.get()).FindControl({.id = id}).get()).FaceId(); });
    return face;
  };
  // Returns null when the bar is missing or Add fails, and each later Required on that control
  // then fails its own step. Own buttons are added as temporary, while the print and delete copies
  // are not.
  auto add = [&](std::optional<int> id, std::optional<std::string> parameter, bool temporary) {
    std::shared_ptr<CommandBarControl> control;
    steps.Run([&] { control = Required(bar.get()).Controls()->Add(kControlButton, id, parameter, std::nullopt, temporary); });
    return control;
  };
  // Caption and tag are optional, and every control is made visible and given the icon-and-caption
  // style.
  auto dress = [&](const std::shared_ptr<CommandBarControl>& control, const std::string* caption,
                   const std::string* tag) {
    if (caption != nullptr) steps.Run([&] { Required(control.get()).SetCaption(*caption); });
    if (tag != nullptr) steps.Run([&] { Required(control.get()).SetTag(*tag); });
    steps.Run([&] { Required(control.get()).SetVisible(true); });
    steps.Run([&] { AsButton(control).SetStyle(kButtonIconAndCaption); });
  };

  mStepLabel = "add my buttons";
  std::string save_parameter, save_caption, settings_caption, help_caption;
  steps.Run([&] {
    save_parameter = Strings().mOurSaveAndCloseButton + n;
    save_caption = Strings().mOutlookSaveAndCloseButton;
    settings_caption = Strings().mOurViewProjectsButton;
    help_caption = Strings().mToolbarFAQ2;
  });
  // The Save button takes the face of "Standard"'s Save-and-Close as its id. When that face is
  // missing, Add gets no id.
  auto save = add(face_of(platform::office::kIdSaveAndClose), save_parameter, true);
  BindButton(mSaveCloseCommandBarButton, save, &TallyvaneInspector::mSaveCloseCommandBarButton_Click);
  const std::string save_tag = save_caption + n;
  dress(save, &save_caption, &save_tag);

  const std::string settings_tag = settings_caption + n;
  // The settings button has no id, and its tag also serves as its parameter.
  auto settings = add(std::nullopt, settings_tag, true);
  BindButton(mViewProjectCommandBarButton, settings, &TallyvaneInspector::mViewProjectCommandBarButton_Click);
  dress(settings, &settings_caption, &settings_tag);

  mStepLabel = "set icon";
  WindowsHub::PicturePtr icon, mask;
  // Both images come from the hub, so with no hub the button gets no picture and "no icon" is
  // traced.
  if (mMain != nullptr) icon = mMain->mTallyvaneIcon, mask = mMain->mTallyvaneIconMask;
  if (icon == nullptr) {
    Trace("no icon");
  } else {
    steps.Run([&] { AsButton(settings).SetPicture(icon); });
  }
  if (mask != nullptr) steps.Run([&] { AsButton(settings).SetMask(mask); });

  mStepLabel = "icon is set";
  // Print and Delete are added only when "Standard" has them. The Delete button is kept in
  // mDeleteCommandBarButton, but no click handler is bound to it here.
  if (auto face = face_of(platform::office::kIdPrint)) dress(add(face, std::nullopt, false), nullptr, nullptr);
  if (auto face = face_of(platform::office::kIdDelete)) {
    auto remove = add(face, std::nullopt, false);
    mDeleteCommandBarButton = std::dynamic_pointer_cast<CommandBarButton>(remove);
    dress(remove, nullptr, nullptr);
  }
  // Previous and Next are copied from "Standard" rather than added by id, and a missing one is
  // skipped.
  for (int id : {platform::office::kIdPreviousItem, platform::office::kIdNextItem}) {
    std::shared_ptr<CommandBarControl> original;
    steps.Run([&] { original = Required(standard.get()).FindControl({.id = id}); });
    if (original == nullptr) continue;
    steps.Run([&] { original->Copy(bar)->SetVisible(true); });
  }
  if (auto face = face_of(platform::office::kIdHelpButton)) {
    // The old help binding is dropped first, so no subscription stays on a stale control even if
    // the Add below fails.
    BindButton(mHelpCommandBarButton, nullptr, nullptr);
    const std::string help_tag = help_caption + n;
    auto help = add(face, help_tag, true);
    BindButton(mHelpCommandBarButton, help, &TallyvaneInspector::mHelpCommandBarButton_Click);
    dress(help, &help_caption, &help_tag);
  }
  return bar != nullptr && mSaveCloseCommandBarButton.control != nullptr && mViewProjectCommandBarButton.control != nullptr;
}
