#include "addin/explorer/tallyvane_inspector.h"

#include "addin-shared/entry_id.h"
#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_win32_api_calls.h"
#include "addin/explorer/self_keeper.h"
#include "addin/core/activity_copy_mark.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/hub/toolbar_service.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bars.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/user_properties.h"
#include "platform/ui/message_box.h"

using platform::outlook::AppointmentItem;
using platform::outlook::Inspector;

namespace {

constexpr char kContext[] = "TLInspector";
constexpr int kApplyPastDays = 7;
constexpr char kNotSaved[] = "The activity could not be saved. Your changes are still in the window.";

}  // namespace

TallyvaneInspector::TallyvaneInspector() = default;
TallyvaneInspector::~TallyvaneInspector() = default;

const TallyvaneStrings& TallyvaneInspector::Strings() const { return Required(Required(mMain).Strings()); }

void TallyvaneInspector::Trace(const std::string& text) {
  if (mLog != nullptr) mLog->Out(kContext, text);
}

template <typename Member>
auto TallyvaneInspector::Sink(Member member) {
  // Each sink holds the handler for the length of its call.
  return [keep = Keeper(this), member](auto&... args) {
    auto self = keep();
    if (self == nullptr || self->terminated_ || self->mCalls == nullptr) return;
    HostCall call(*self->mCalls);
    ((*self).*member)(args...);
  };
}

void TallyvaneInspector::Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<Inspector> Inspector,
                                    std::shared_ptr<AppointmentItem> item, int32_t id) {
  if (terminated_) return;
  GuardedSteps steps(applog, kContext, "Init error ", " ", mStepLabel);
  steps.Run([&] {
    mLog = applog;
    std::string caption;
    steps.Attempt([&] { caption = Required(Inspector.get()).Caption(); });
    Trace("Init inspector " + std::to_string(id) + " " + caption);
  });
  mMain = main;
  mId = id;
  mClosed = false;
  mIsOurs = false;
  steps.Run([&] { mCalls = &Required(main).Calls(); });
  mInspector = Inspector;
  steps.Run([&] {
    window_close_ = Required(mInspector.get()).OnClose.Subscribe(Sink(&TallyvaneInspector::mInspector_close));
  });
  if (!FollowItem(steps, std::move(item))) FollowActivations(steps);
  steps.Run([&] { Trace("caption: " + mInspector->Caption()); });
  DecideWhetherOurs();
  if (!mOursKnown) FollowActivations(steps);
  if (mIsOurs) return;
  steps.Run([&] {
    Trace("not one of ours: " + std::to_string(mInspector->CommandBars()->Count()));
  });
  steps.Run([&] {
    ToolbarUtils& utils = Required(mMain).ToolbarUtilsService();
    utils.RemoveMyToolbar(mInspector, Strings().mLogName);
    utils.EnableStandardToolBar(mInspector);
  });
}

bool TallyvaneInspector::FollowItem(GuardedSteps& steps, std::shared_ptr<AppointmentItem> item) {
  return steps.Run([&] {
    mCurrentItem = item != nullptr ? std::move(item) : platform::outlook::AsAppointmentItem(mInspector->CurrentItem());
    Required(mCurrentItem.get());
    open_ = mCurrentItem->OnOpen.Subscribe(Sink(&TallyvaneInspector::mCurrentItem_Open));
    close_ = mCurrentItem->OnClose.Subscribe(Sink(&TallyvaneInspector::mCurrentItem_Close));
    write_ = mCurrentItem->OnWrite.Subscribe(Sink(&TallyvaneInspector::mCurrentItem_Write));
  });
}

void TallyvaneInspector::FollowActivations(GuardedSteps& steps) {
  if (window_activate_.Active()) return;
  steps.Run([&] { window_activate_ = mInspector->OnActivate.Subscribe(Sink(&TallyvaneInspector::mInspector_Activate)); });
}

void TallyvaneInspector::mInspector_Activate() {
  if (window_closed_) return;
  GuardedSteps steps(mLog, kContext, "Activate error ", " ", mStepLabel);
  if (mCurrentItem == nullptr || !mOursKnown) {
    if (mCurrentItem == nullptr) {
      Trace("Activate " + std::to_string(mId) + ": its item read again");
      if (!FollowItem(steps, nullptr)) return;
    } else {
      Trace("Activate " + std::to_string(mId) + ": whether it is an activity asked again");
    }
    DecideWhetherOurs();
    // Its open has passed: the activity's window is set up now.
    if (mIsOurs) SetUpActivityWindow(steps);
  } else if (mIsOurs && !bar_made_) {
    Trace("Activate " + std::to_string(mId) + ": its bar made again");
    bar_made_ = CreateMyToolbars();
  }
  if (mOursKnown && (!mIsOurs || bar_made_)) window_activate_.Reset();
}

void TallyvaneInspector::SetUpActivityWindow(GuardedSteps& steps) {
  bar_made_ = CreateMyToolbars();
  // A bar that could not be made now is made at the window's next activation.
  if (!bar_made_) FollowActivations(steps);
  BindControls(steps);
  InitUnbound();
  UpdateFormDropdowns();
  ResetAll();
}

void TallyvaneInspector::SetUpOpenWindow() {
  if (terminated_ || window_closed_) return;
  // Asked again, as the item's open asks: a read that failed at Initialize
  // may answer now.
  if (!mOursKnown) DecideWhetherOurs();
  if (!mIsOurs) return;
  GuardedSteps steps(mLog, kContext, "Open error ", " ", mStepLabel);
  SetUpActivityWindow(steps);
}

void TallyvaneInspector::Terminate() {
  if (terminated_) return;
  Trace("term inspector " + std::to_string(mId));
  if (mIsOurs && !window_closed_ && mMain != nullptr) {
    // The product's bar goes with the handler: none is left that nothing
    // answers, and a later connection builds its own once.
    GuardedSteps quiet(nullptr, "", "");
    quiet.Attempt([&] {
      ToolbarUtils& utils = Required(mMain).ToolbarUtilsService();
      utils.RemoveMyToolbar(mInspector, Strings().mLogName);
      utils.EnableStandardToolBar(mInspector);
    });
  }
  terminated_ = true;
  for (auto* subscription : {&open_, &close_, &write_, &window_close_, &window_activate_}) subscription->Reset();
  for (auto* button : {&mSaveCloseCommandBarButton, &mViewProjectCommandBarButton, &mHelpCommandBarButton}) {
    button->subscription.Reset();
    button->control.reset();
  }
  mDeleteCommandBarButton.reset();
  mLog = nullptr;
}

void TallyvaneInspector::AskToSaveChanges() {
  if (terminated_ || window_closed_ || mClosed) return;
  // Asked again, as the close asks: the window may hold an edit.
  if (!mOursKnown) DecideWhetherOurs();
  if (!mIsOurs) return;
  GuardedSteps steps(mLog, kContext, "Close error ", " ", mStepLabel);
  if (HoldsUnsavedEdit()) SaveAsAnswered(steps);
}

std::shared_ptr<AppointmentItem> TallyvaneInspector::GetItem() {
  // An item that fails a read is still the one the window shows: the hub
  // lets go of a handler only once its window is known to have closed.
  if (terminated_ || window_closed_) return nullptr;
  return mCurrentItem;
}

std::optional<bool> TallyvaneInspector::IsOurItem() {
  if (mCurrentItem == nullptr) return false;
  GuardedSteps steps(mLog, kContext, "IsOurItem error ");
  std::optional<bool> ours;
  steps.Run([&] { ours = Required(mMain).IsOurItem(mCurrentItem); });
  return ours;
}

void TallyvaneInspector::DecideWhetherOurs() {
  std::optional<bool> ours = IsOurItem();
  mIsOurs = ours.value_or(false);
  mOursKnown = ours.has_value();
}

std::string TallyvaneInspector::ProjectValue() {
  return platform::outlook::VariantText(Required(ProjectComboBox.get()).Value());
}

bool TallyvaneInspector::WriteAll() {
  PastDays past;
  const bool written = WriteValues(past);
  ApplyToPastDays(past);
  return written;
}

bool TallyvaneInspector::WriteValues(PastDays& past) {
  GuardedSteps steps(mLog, kContext, "WriteAll error ", " ", mStepLabel);
  BindControls(steps);
  bool written = false;
  std::string check;
  std::string& project = past.project;
  steps.Run("validate project", [&] {
    project = ProjectValue();
    check = Required(mMain).ValidateProject(project);
  });
  bool acceptable = true;
  steps.Run("check for errors", [&] { acceptable = check.empty() || project == Strings().mNoProject; });
  if (acceptable) {
    Trace("WriteAll now");
    WriteUnbound();
    written = WriteBound();
    if (written) {
      unsaved_write_ = UnsavedWrite::kWritten;
    } else {
      // Part of the edit may be in the item already: as after a failed
      // save, the item is saved again only with the whole edit written.
      unsaved_write_ = UnsavedWrite::kSaveFailed;
      TellNotSaved(steps);
    }
  } else {
    steps.Run("popup", [&] { platform::ui::MsgBox(check); });
  }
  // The past days get the project only once it was written.
  if (written) steps.Run([&] { past.apply = std::get<bool>(Required(ApplyCheckBox.get()).Value()); });
  mStepLabel = "exit writeAll";
  return written;
}

void TallyvaneInspector::ApplyTickedPastDays() {
  GuardedSteps steps(mLog, kContext, "WriteAll error ", " ", mStepLabel);
  PastDays past;
  steps.Run([&] {
    past.project = ProjectValue();
    past.apply = std::get<bool>(Required(ApplyCheckBox.get()).Value());
  });
  ApplyToPastDays(past);
}

void TallyvaneInspector::ApplyToPastDays(const PastDays& past) {
  if (!past.apply || terminated_) return;
  GuardedSteps steps(mLog, kContext, "WriteAll error ", " ", mStepLabel);
  steps.Run([&] { Required(mMain).ApplyProject(past.project, kApplyPastDays); });
}

bool TallyvaneInspector::SaveItem(GuardedSteps& steps, bool tick_cleared) {
  // Saved ticked, the item would open ticked, and the window's next save
  // would apply its project to past days again unasked: the save fails as a
  // refused one does, and the window keeps the user's edit.
  const bool saved = tick_cleared && steps.Run([&] { Required(mCurrentItem.get()).Save(); });
  if (saved) {
    unsaved_write_ = UnsavedWrite::kNone;
  } else if (unsaved_write_ != UnsavedWrite::kNone) {
    unsaved_write_ = UnsavedWrite::kSaveFailed;
  }
  return saved;
}

void TallyvaneInspector::TellNotSaved(GuardedSteps& steps) {
  steps.Run("popup", [&] { platform::ui::MsgBox(kNotSaved); });
}

bool TallyvaneInspector::SaveWrittenValues(GuardedSteps& steps, const PastDays& past) {
  if (FinishSave(steps)) {
    ApplyToPastDays(past);
    return true;
  }
  // The tick went with the keyword just before the save: put back, the
  // window still holds all the user's choice, and its next save applies it.
  if (past.apply) {
    steps.Run([&] {
      mCurrentItem->UserProperties()->Required("ApplyPast")->SetValue(platform::outlook::Variant(true));
    });
  }
  TellNotSaved(steps);
  return false;
}

bool TallyvaneInspector::FinishSave(GuardedSteps& steps) {
  const bool tick_cleared = ClearKeywordProperties();
  mStepLabel = "call save";
  if (!terminated_) steps.Run([&] { Required(mMain).HandleProjectSetorChange(mCurrentItem, mOldProject); });
  return SaveItem(steps, tick_cleared);
}

void TallyvaneInspector::DropHandler() {
  if (mMain != nullptr) mMain->RemoveInspector(this);
}

std::shared_ptr<AppointmentItem> TallyvaneInspector::FindActivityCopy(const std::string& original_id) {
  auto items = Required(Required(mMain).GetWorkLog().get()).Items();
  return platform::outlook::AsAppointmentItem(::FindActivityCopy(*items, original_id));
}

void TallyvaneInspector::ShowActivityCopy(bool& Cancel, GuardedSteps& steps) {
  WindowsHub& hub = Required(mMain);
  std::string original_id;
  std::shared_ptr<AppointmentItem> copy;
  // A copy is made only when it is known that none was made before, or the
  // work log would hold the activity twice; otherwise the appointment opens
  // as it is, and its next open looks again.
  if (!steps.Attempt([&] { original_id = mCurrentItem->EntryID(); }) ||
      (!original_id.empty() && !steps.Attempt([&] { copy = FindActivityCopy(original_id); }))) {
    Trace("earlier copy not known: the appointment opens");
    return;
  }
  if (copy != nullptr) {
    Cancel = true;
    Trace("display earlier copy");
    steps.Run([&] { copy->Display(); });
    return;
  }
  Trace("display duplicate entry");
  // The copy carries from its first save the mark that finds it at the
  // next open, which would otherwise make another.
  steps.Run([&] { copy = hub.CreateCalendarDuplicate(mCurrentItem, original_id); });
  // Without a copy the appointment opens as it is: the user sees it, and its
  // next open makes the copy.
  if (copy == nullptr) {
    Trace("no copy made: the appointment opens");
    return;
  }
  // A copy that cannot be shown leaves the appointment to open: the next
  // open shows the copy.
  Cancel = steps.Run([&] { copy->Display(); });
}

void TallyvaneInspector::mCurrentItem_Open(bool& Cancel) {
  GuardedSteps steps(mLog, kContext, "Open error ", " ", mStepLabel);
  bool success = steps.Run([&] { Trace("Item open " + std::to_string(mId)); });
  if (mCurrentItem != nullptr) {
    Trace("appointment");
    // Asked again: a read that failed at Initialize may answer now.
    if (!mOursKnown) DecideWhetherOurs();
    bool in_log = false;
    success = steps.Run([&] {
                in_log = mIsOurs || SameEntryID(mCurrentItem->Parent()->EntryID(), Required(mMain).GetCalendarID());
              }) &&
              success;
    if (!in_log && success) {
      DropHandler();
    } else {
      if (in_log) Trace("in log");
      if (!mIsOurs && success && !mOursKnown) {
        // Perhaps an activity already: a copy might be a second one. The
        // handler stays, and the window's activations ask again.
        Trace("activity or not cannot be told: nothing copied");
      } else if (!mIsOurs && success) {
        ShowActivityCopy(Cancel, steps);
      } else if (success) {
        SetUpActivityWindow(steps);
      }
    }
  }
  Trace("Item open - exit " + std::to_string(mId));
  if (Cancel) DropHandler();
}

bool TallyvaneInspector::HoldsUnsavedEdit() {
  return IsAnyDataChanged() || unsaved_write_ == UnsavedWrite::kSaveFailed;
}

bool TallyvaneInspector::CloseOurItem(GuardedSteps& steps) {
  if (HoldsUnsavedEdit()) return SaveAsAnswered(steps);
  if (FinishSave(steps)) return true;
  // The user's values written by Outlook's own save, which this save
  // failed to keep, may never have been saved: told, the window stays open
  // with them, and its next close asks.
  if (unsaved_write_ != UnsavedWrite::kNone) {
    TellNotSaved(steps);
    return false;
  }
  // Nothing of the user's is waiting: the item stays as it was last saved.
  Trace("not saved: closed as last saved");
  return true;
}

bool TallyvaneInspector::SaveAsAnswered(GuardedSteps& steps) {
  const auto answer = platform::ui::MsgBox("Do you want to save your changes?", platform::ui::Buttons::kYesNoCancel,
                                           platform::ui::Icon::kQuestion);
  switch (answer) {
    case platform::ui::Answer::kYes: {
      Trace("Chose to save");
      // Ended while the box was up: the window's values are in the item
      // already, and the save alone keeps them.
      if (terminated_) return FinishSave(steps);
      PastDays past;
      if (!WriteValues(past)) return false;
      return SaveWrittenValues(steps, past);
    }
    case platform::ui::Answer::kNo:
      // The user's values written, whose save failed, are the item's saved
      // values now: put back and saved they would be kept; written in part,
      // the item holds a part the controls cannot put back. Not saved, the
      // item stays as it was last saved.
      if (unsaved_write_ == UnsavedWrite::kSaveFailed) {
        Trace("written values not saved: the item stays as last saved");
        return true;
      }
      // The user keeps nothing of the window, which therefore closes: saved
      // with the values it opened with, or, when they cannot all be put
      // back or the save fails, not saved at all, the item staying as it
      // was last saved.
      if (!ReverseAll()) {
        Trace("values not put back: closed unsaved");
      } else if (!FinishSave(steps)) {
        Trace("not saved: closed as last saved");
      }
      return true;
    default:
      return false;
  }
}

void TallyvaneInspector::mCurrentItem_Close(bool& Cancel) {
  GuardedSteps steps(mLog, kContext, "Close error ", " ", mStepLabel);
  steps.Run([&] {
    Trace(std::string("Item close for us? ") + (mIsOurs ? "True" : "False") + " closed? " +
          (mClosed ? "True" : "False") + " " + std::to_string(mId));
  });
  if (!mClosed) {
    mClosed = true;
    // Asked again when it could not be told at the window's open or its
    // activations: an activity's window may hold an edit, and one never set
    // up counts as changed, so that its question comes.
    if (!mOursKnown) DecideWhetherOurs();
    // A refused check or save keeps the window open with the user's values.
    if (mIsOurs && !CloseOurItem(steps)) {
      mClosed = false;
      Cancel = true;
    }
  }
  // Ended meanwhile (the host ran at the question): the bar went with the
  // add-in, and no list is left to leave.
  if (Cancel || terminated_) return;
  steps.Run("remove my toolbar", [&] {
    Required(mMain).ToolbarUtilsService().RemoveMyToolbar(mInspector, Strings().mLogName);
  });
  steps.Run("enable standard toolbar", [&] { Required(mMain).ToolbarUtilsService().EnableStandardToolBar(mInspector); });
  mStepLabel = "remove from inspector list";
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] {
    Trace(std::string("Item close - exit") + " closed? " + (mClosed ? "True" : "False") + " " + std::to_string(mId));
    DropHandler();
  });
  // The window is closing: the hub's lookups pass over this handler now.
  window_closed_ = true;
}

void TallyvaneInspector::mCurrentItem_Write(bool& Cancel) {
  GuardedSteps steps(mLog, kContext, "Write error ", " ", mStepLabel);
  Trace("Item write " + std::to_string(mId));
  if (mIsOurs && IsAnyDataChanged() && !WriteAll()) Cancel = true;
  // The save goes on with the values written before: they wait on it now,
  // as on any save that follows a write (ours see its failure). Their
  // "apply to past days", kept by the failed save, applies as a write's does.
  if (!Cancel && unsaved_write_ == UnsavedWrite::kSaveFailed) {
    unsaved_write_ = UnsavedWrite::kWritten;
    if (mIsOurs) ApplyTickedPastDays();
  }
  mStepLabel = "exit write";
  Trace("Item write - exit");
}

void TallyvaneInspector::mInspector_close() {
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { Trace("Inspector-close " + std::to_string(mId)); });
  quiet.Attempt([&] {
    Required(mMain).ToolbarUtilsService().RemoveMyToolbar(mInspector, Strings().mLogName);
  });
  mStepLabel = "enable standard toolbar";
  quiet.Attempt([&] { Required(mMain).ToolbarUtilsService().EnableStandardToolBar(mInspector); });
  quiet.Attempt([&] { DropHandler(); });
  window_closed_ = true;
}

bool TallyvaneInspector::ClickedInAnotherWindow() {
  auto active = Required(Required(mMain).Application().get()).ActiveInspector();
  return !SameEntryID(Required(mCurrentItem.get()).EntryID(), Required(active.get()).CurrentItem()->EntryID());
}

void TallyvaneInspector::mSaveCloseCommandBarButton_Click(bool& CancelDefault) {
  GuardedSteps steps(mLog, kContext, "Save/close error ", " ", mStepLabel);
  steps.Run([&] { Trace("Save/close button clicked for " + std::to_string(mId) + " project: " + ProjectValue()); });
  bool elsewhere = false;
  steps.Run([&] { elsewhere = ClickedInAnotherWindow(); });
  if (elsewhere || !mIsOurs) return;
  PastDays past;
  if (!WriteValues(past)) {
    CancelDefault = true;
    return;
  }
  Trace("Save our written changes");
  // The window closes only once the item is saved.
  if (!SaveWrittenValues(steps, past)) {
    CancelDefault = true;
    return;
  }
  mStepLabel = "call close";
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { mCurrentItem->Close(platform::outlook::kOlDiscard); });
}

void TallyvaneInspector::mViewProjectCommandBarButton_Click(bool& /*CancelDefault*/) {
  GuardedSteps steps(mLog, kContext, "ViewProject error ", " ", mStepLabel);
  steps.Run([&] {
    Trace("View project settings button clicked for " + mInspector->Caption() + " " + std::to_string(mId));
  });
  // The dialog opens on the window's project, not on the first of its
  // list, whose rules a project saved from it would take: a box not found
  // as the window opened is looked up now, and a failed read made again.
  BindControls(steps);
  std::string project;
  ReadAgainOnFailure(steps, [&] { project = ProjectValue(); });
  steps.Run([&] { Required(mMain).ShowSettingsForm(project, weak_from_this().lock()); });
}

void TallyvaneInspector::mHelpCommandBarButton_Click(bool& CancelDefault) {
  GuardedSteps steps(mLog, kContext, "Help error ", " ", mStepLabel);
  Trace("help clicked: " + std::to_string(mId));
  bool elsewhere = false;
  steps.Run([&] { elsewhere = ClickedInAnotherWindow(); });
  if (!elsewhere) {
    steps.Run([&] {
      ShellOpen(Required(Required(mMain).Utils()).GetPathToUserGuideFile(Strings().mUserGuideName));
    });
  }
  CancelDefault = true;
}
