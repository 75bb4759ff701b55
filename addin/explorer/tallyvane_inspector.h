// The add-in's handler of one opened appointment window. For an activity
// item of the work log it turns the window into the activity editor: the
// product's bar in place of "Standard" (inspector_toolbar.cc), the bound
// controls of the form page "Activity" with the item's values at the last
// open or write (activity_form_fields.cc), and the open, save and
// close protocol (here), so that what the user changes reaches the item,
// its subject and project, the project rules and, on request, the
// activities of the past days. An ordinary appointment only loses the
// product's bar; a foreign appointment lying in the work log is shown as
// its activity copy instead.
//
// The hub owns the handler (by shared pointer); a handler keeps itself
// alive until its event returns. Failing steps are logged under
// "TLInspector" and the next step runs; the only boxes the user sees are
// the project check's texts and the save question. After Terminate every
// handler and operation does nothing. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin/hub/windows_service.h"
#include "platform/office/event_source.h"
#include "platform/outlook/events.h"
#include "platform/outlook/variant.h"

namespace platform::office {
class CommandBarButton;
class CommandBarControl;
}  // namespace platform::office
namespace platform::outlook { class FormControl; }

class GuardedSteps;
class TallyvaneStrings;

class TallyvaneInspector : public InspectorWrapper {
 public:
  TallyvaneInspector();
  ~TallyvaneInspector() override;

  void Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<platform::outlook::Inspector> Inspector,
                  std::shared_ptr<platform::outlook::AppointmentItem> item, int32_t id) override;
  void AskToSaveChanges() override;
  void SetUpOpenWindow() override;
  // Drops the subscriptions and the bar's buttons and marks the handler
  // ended; the item, the controls and the hub (which outlives it, its
  // operations doing nothing from then on) stay for a handler still
  // running further up the stack.
  void Terminate() override;
  // The window's item; null once the window closed, after Terminate, or
  // for a window whose item is no appointment.
  std::shared_ptr<platform::outlook::AppointmentItem> GetItem() override;
  // Refills the project combo: the projects, "<New project..>", "No Project".
  void UpdateProjectDropdown() override;
  // Fills both lists of a freshly opened window.
  void UpdateFormDropdowns();

  std::shared_ptr<platform::outlook::Inspector> mInspector;

 private:
  using Variant = platform::outlook::Variant;
  using Control = std::shared_ptr<platform::outlook::FormControl>;
  struct BoundButton {
    std::shared_ptr<platform::office::CommandBarButton> control;
    platform::office::Subscription subscription;
  };

  // The protocol (tallyvane_inspector.cc).
  // Nothing when it cannot be told whether the item is an activity.
  std::optional<bool> IsOurItem();
  void DecideWhetherOurs();
  // A callable for an event of the window or its item: it runs `member`
  // while the handler lives and is not ended, holding it meanwhile.
  template <typename Member>
  auto Sink(Member member);
  // Takes `item`, or the window's item read now when null, and follows its
  // events: false when it could not be read.
  bool FollowItem(GuardedSteps& steps, std::shared_ptr<platform::outlook::AppointmentItem> item);
  // The project of a write, and whether the past days are to get it.
  struct PastDays {
    std::string project;
    bool apply = false;
  };
  // The project check and the write of the window's values, then the past
  // days when ticked: true when written (Outlook's own save).
  bool WriteAll();
  // The check and the write alone; a write that failed is told. A save of the user's runs the past days
  // once the item is stored: their progress dialog lets the host run, and
  // the add-in may end there, but the user's own edit is kept by then.
  bool WriteValues(PastDays& past);
  void ApplyToPastDays(const PastDays& past);
  // The window's project to the past days when its box is ticked: for
  // values written before, whose save failed and that a later save stores.
  void ApplyTickedPastDays();
  // Saves the item; false (logged) when the save failed, or was not made
  // because the tick to apply to past days could not be cleared.
  bool SaveItem(GuardedSteps& steps, bool tick_cleared);
  // Tells the user that the save they asked for did not happen: the window
  // stays open with their edit.
  void TellNotSaved(GuardedSteps& steps);
  // What follows a write: keyword properties reset, the project's
  // bookkeeping, the save. Once the add-in has ended (the host ran at a
  // message box or a progress dialog's pump), the bookkeeping is left out;
  // the save is not: the user asked for it.
  bool FinishSave(GuardedSteps& steps);
  // FinishSave after the user's write, then the past days when ticked; a
  // failed save keeps the tick and tells the user.
  bool SaveWrittenValues(GuardedSteps& steps, const PastDays& past);
  // Whether the window holds an edit of the user's that is not saved: values
  // changed since the last write, or written ones whose save failed.
  bool HoldsUnsavedEdit();
  // The item's Close after the user's answer: true when the close may go on;
  // false too when nothing changed but the save of a write by Outlook's own
  // save fails (the next close asks).
  bool CloseOurItem(GuardedSteps& steps);
  // Asks "Do you want to save your changes?" and saves, reverts and saves,
  // or (Cancel) does nothing: true unless cancelled or the save of a "Yes"
  // failed (a "No" closes whatever its save does). A "No" to values written
  // in part, or whose save failed, saves nothing: the item stays as last
  // saved.
  bool SaveAsAnswered(GuardedSteps& steps);
  // Shows the activity copy of the foreign appointment of this window, made
  // now unless an earlier open made one, and cancels the open; without a
  // copy shown, or when an earlier one cannot be looked for, the open goes
  // on.
  void ShowActivityCopy(bool& Cancel, GuardedSteps& steps);
  // The work log's activity copy of the appointment `original_id`, or null.
  std::shared_ptr<platform::outlook::AppointmentItem> FindActivityCopy(const std::string& original_id);
  // True only when Outlook's active window is known to show another item.
  // The button is this window's own (its tag carries the handler's number),
  // so a click whose window cannot be told is this window's.
  bool ClickedInAnotherWindow();
  void DropHandler();
  void mCurrentItem_Open(bool& Cancel);
  void mCurrentItem_Close(bool& Cancel);
  void mCurrentItem_Write(bool& Cancel);
  void mInspector_close();
  // A window whose item could not be read when it came, or whose item could
  // not be told an activity or not, is looked at again at its activations
  // (the first comes right after its open) until it can be told: its item
  // followed from then on, and an activity's window set up. An activity
  // window whose bar could not be made gets it there as well.
  void mInspector_Activate();
  // Has the window's next activations call mInspector_Activate, once.
  void FollowActivations(GuardedSteps& steps);
  void mSaveCloseCommandBarButton_Click(bool& CancelDefault);
  void mViewProjectCommandBarButton_Click(bool& CancelDefault);
  void mHelpCommandBarButton_Click(bool& CancelDefault);

  // The bar (inspector_toolbar.cc): false when it or one of its own
  // buttons could not be made, or "Standard", whose controls it copies and
  // which it hides, could not be read (nothing is made then).
  bool CreateMyToolbars();
  // The product's bar, the form's controls and the values they show now.
  void SetUpActivityWindow(GuardedSteps& steps);
  void BindButton(BoundButton& member, const std::shared_ptr<platform::office::CommandBarControl>& control,
                  void (TallyvaneInspector::*handler)(bool&));

  // The form fields (activity_form_fields.cc).
  // Binds the page's controls not bound yet: one whose read failed as the
  // window opened is bound at the next change test, write, refill of the
  // project list or click of the project settings button, so that a
  // failed read never leaves the window unable to save, or its settings
  // dialog on another project.
  void BindControls(GuardedSteps& steps);
  bool IsAnyDataChanged();
  bool IsUnbound() { return false; }
  bool IsBound();
  // The controls get back the saved values: true when all of them did.
  // Nothing is put back while a saved value is unknown: an empty stand-in
  // saved over the item would wipe what it holds.
  bool ReverseAll();
  void ReverseUnbound();
  bool ReverseBound();
  void ResetAll();
  void ResetUnbound();
  // The saved values are read from the item, not from the controls, so that
  // a control whose read failed as the window opened leaves no empty saved
  // value behind, which an untouched window would count as a change.
  void ResetBound();
  void ResetKeys();
  // The text of the item's user property; raises when it cannot be read.
  std::string SavedText(const char* property);
  void InitUnbound();
  // False when the tick to apply to past days could not be cleared.
  bool ClearKeywordProperties();
  // Writes the window's values into the item and takes them as saved:
  // false, with the saved values left, when a part could not be written.
  bool WriteBound();
  void WriteUnbound();
  void SaveRules();
  std::string ProjectValue();

  const TallyvaneStrings& Strings() const;
  void Trace(const std::string& text);

  WindowsHub* mMain = nullptr;
  LogSink* mLog = nullptr;
  HostCalls* mCalls = nullptr;
  std::shared_ptr<platform::outlook::AppointmentItem> mCurrentItem;
  int32_t mId = 0;
  bool mIsOurs = false;
  // False while it could not be told whether the item is an activity: the
  // open asks again, and copies nothing if it still cannot tell; the
  // window's activations ask until it can, and its close asks once more.
  bool mOursKnown = true;
  bool mClosed = false;
  bool window_closed_ = false;
  bool terminated_ = false;
  // Whether the product's bar with its own buttons stands in the window.
  bool bar_made_ = false;
  // The window's values written into the item, where they count as the
  // saved ones, wait for the item's save: Outlook's own save follows a
  // write unseen; once a save of ours after it failed, or a write failed
  // part way, the user's edit is known to be in the window only.
  enum class UnsavedWrite { kNone, kWritten, kSaveFailed };
  UnsavedWrite unsaved_write_ = UnsavedWrite::kNone;
  std::string mStepLabel;

  Control ProjectComboBox, DescCombo, SubjectBox, ApplicationBox, PeopleBox, ApplyCheckBox, StartBox, EndBox;
  std::string mOldProject, mOldKeyword, mOldDescription, mOldPeople;
  Variant mOldStart, mOldEnd;
  // Whether the saved values above were all read at their last reset.
  bool old_bound_read_ = false, old_keyword_read_ = false;

  BoundButton mSaveCloseCommandBarButton, mViewProjectCommandBarButton, mHelpCommandBarButton;
  std::shared_ptr<platform::office::CommandBarButton> mDeleteCommandBarButton;
  platform::outlook::Subscription open_, close_, write_, window_close_, window_activate_;
};
