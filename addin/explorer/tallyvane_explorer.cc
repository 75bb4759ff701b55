/*
 * Connects one explorer window to the hub. SetExplorer routes seven window events to member
 * handlers through sinks that lock the wrapper, skip it once it is terminated or has no hub calls
 * bound, and hold a HostCall for the length of the call. Initialize runs ordered steps, each
 * traced and unaffected by the others' failure. The controls are retried from start-up, the
 * window's events and the public calls until one CreateToolbars succeeds. Folder switch and
 * selection change drive the work-log import, scheduled reports and the side-by-side view swap.
 */
#include "addin/explorer/tallyvane_explorer.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/step_error.h"
#include "addin/explorer/revision.h"
#include "addin/explorer/self_keeper.h"
#include "addin/explorer/tallyvane_toolbars.h"
#include "addin/core/tallyvane_strings.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/application.h"

using platform::outlook::Explorer;

TallyvaneExplorer::TallyvaneExplorer() = default;
TallyvaneExplorer::~TallyvaneExplorer() = default;

void TallyvaneExplorer::SetExplorer(std::shared_ptr<Explorer> explorer) {
  // Every old subscription goes first, so attaching to another window, or detaching with null,
  // never leaves handlers on the previous one.
  for (auto* slot : {&activate_, &maximize_, &minimize_, &view_switch_, &folder_switch_, &selection_, &close_}) {
    slot->Reset();
  }
  mExplorer = std::move(explorer);
  if (mExplorer == nullptr) return;
  // Each sink holds the wrapper for the length of its call.
  auto enter = [keep = Keeper(this)](auto member) {
    return [keep, member](auto&&...) {
      auto self = keep();
      // mCalls stays null until Initialize binds it, so events arriving before then are dropped,
      // as are those after Terminate.
      if (self == nullptr || self->terminated_ || self->mCalls == nullptr) return;
      HostCall call(*self->mCalls);
      ((*self).*member)();
    };
  };
  // Activate and the three Before events share one handler, since each is only another chance at
  // the controls and the hub's watching.
  activate_ = mExplorer->OnActivate.Subscribe(enter(&TallyvaneExplorer::mExplorer_Activate));
  maximize_ = mExplorer->OnBeforeMaximize.Subscribe(enter(&TallyvaneExplorer::mExplorer_Activate));
  minimize_ = mExplorer->OnBeforeMinimize.Subscribe(enter(&TallyvaneExplorer::mExplorer_Activate));
  view_switch_ = mExplorer->OnBeforeViewSwitch.Subscribe(enter(&TallyvaneExplorer::mExplorer_Activate));
  folder_switch_ = mExplorer->OnFolderSwitch.Subscribe(enter(&TallyvaneExplorer::mExplorer_FolderSwitch));
  selection_ = mExplorer->OnSelectionChange.Subscribe(enter(&TallyvaneExplorer::mExplorer_SelectionChange));
  close_ = mExplorer->OnClose.Subscribe(enter(&TallyvaneExplorer::mExplorer_Close));
}

void TallyvaneExplorer::Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<Explorer> Explorer,
                                   int32_t id) {
  if (terminated_) return;
  mTraceInfo = "TLExplorer: " + std::to_string(id);
  mStepLabel = "init exp";
  GuardedSteps traced(applog, mTraceInfo, "Init exp error ", " & ", mStepLabel);
  // A failing step is followed by a line "final"; the next step runs.
  auto traced_step = [&](const std::function<void()>& run) {
    if (!traced.Run(run)) traced.Trace("final");
  };
  // The controls object comes first: the Initialize and TryToolbars steps below need it, and they
  // fail or do nothing without it.
  traced_step([&] { mTallyvaneToolbars = std::make_shared<TallyvaneToolbars>(); });
  traced_step([&] {
    mLog = applog;
    traced.Trace(std::string("Init explorer ") + kExplorerRevision);
  });
  traced_step([&] {
    mMain = main;
    // mCalls is bound before the events are attached, so an event raised right after attaching
    // already passes the sink's check.
    mCalls = &Required(main).Calls();
    SetExplorer(std::move(Explorer));
  });
  traced_step([&] { Required(mTallyvaneToolbars.get()).Initialize(mMain, mLog, id); });
  traced_step([&] {
    mToolbarsCreated = false;
    // This first attempt may come before Outlook allows the controls; the last step and later
    // events try again.
    TryToolbars();
  });
  traced_step([&] {
    mId = id;
    traced.Trace("Inited");
  });
  // The side-by-side tests compare the selected folders with this work log folder.
  traced_step([&] { mWorkLogFolder = Required(mMain).GetWorkLog(); });
  traced_step([&] {
    mSideBySideBusy = false;
    mBothShown = false;
  });
  traced_step([&] { TryToolbars(); });
}

void TallyvaneExplorer::Terminate() {
  if (terminated_) return;
  // The flag is set before teardown, so any sink fired while teardown runs returns at once.
  terminated_ = true;
  GuardedSteps steps(mLog, mTraceInfo, "Term error ");
  steps.Run([&] {
    if (mLog != nullptr) steps.Trace("Explorer terminated: " + std::to_string(mId));
    if (mTallyvaneToolbars != nullptr) {
      steps.Trace("clean toolbars");
      mTallyvaneToolbars->Terminate();
      mTallyvaneToolbars.reset();
    }
    SetExplorer(nullptr);
    mHeldExplorer.reset();
    mMain = nullptr;
    mStepLabel.clear();
    mLog = nullptr;
    mWorkLogFolder.reset();
  });
}

void TallyvaneExplorer::SuspendorResumeEvents(bool suspend) {
  if (terminated_) return;
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] {
    if (mLog != nullptr) mLog->Out(mTraceInfo, std::string("suspend or resume: ") + (suspend ? "True" : "False"));
  });
  if (suspend) {
    // Suspend parks the attached explorer and detaches it; resume reattaches the parked one and
    // forgets it.
    quiet.Attempt([&] { mHeldExplorer = mExplorer; });
    quiet.Attempt([&] { SetExplorer(nullptr); });
  } else {
    quiet.Attempt([&] { SetExplorer(mHeldExplorer); });
    quiet.Attempt([&] { mHeldExplorer.reset(); });
  }
}

// The user's default calendar, as the work log keeps it.
std::shared_ptr<platform::outlook::MAPIFolder> TallyvaneExplorer::DefaultCalendar() {
  constexpr int kOlFolderCalendar = 9;
  // Looked up afresh on each call, through the hub's application and its MAPI namespace.
  return Required(Required(mMain).Application().get()).GetNamespace("MAPI")->GetDefaultFolder(kOlFolderCalendar);
}

void TallyvaneExplorer::TryToolbars() {
  if (mToolbarsCreated || mTallyvaneToolbars == nullptr) return;
  // mToolbarsCreated is set only on success, so each later call retries until CreateToolbars
  // reports the controls made, and they are never made twice.
  if (mTallyvaneToolbars->CreateToolbars(mExplorer)) mToolbarsCreated = true;
}

void TallyvaneExplorer::CreateToolbars() {
  if (terminated_) return;
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] {
    Required(mLog).Out(mTraceInfo, "create toolbars");
    TryToolbars();
  });
}

void TallyvaneExplorer::RefreshExplorer() {
  if (terminated_) return;
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { Required(mLog).Out(mTraceInfo, "refresh explorer"); });
  quiet.Attempt([&] { TryToolbars(); });
  quiet.Attempt([&] {
    if (mToolbarsCreated) Required(mTallyvaneToolbars.get()).RefreshProjectList();
  });
}

// Activate, BeforeMaximize, BeforeMinimize and BeforeViewSwitch: one more
// attempt at the controls and at what start-up could not watch, nothing
// else.
void TallyvaneExplorer::mExplorer_Activate() {
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { TryToolbars(); });
  quiet.Attempt([&] { Required(mMain).WatchWindowsAgain(); });
}

void TallyvaneExplorer::mExplorer_FolderSwitch() {
  // Steps fail silently; a test that cannot be made counts as passed.
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { Required(mLog).Out(mTraceInfo, "folder switch"); });
  quiet.Attempt([&] { TryToolbars(); });
  // The hub is kept locally: the wrapper may be terminated during the import step below (the flag
  // is checked right after it), and Terminate nulls mMain.
  WindowsHub* hub = mMain;
  if (hub == nullptr) return;
  quiet.Attempt([&] { hub->WatchWindowsAgain(); });
  // The log counts as entered only when the current folder's EntryID is non-empty and equals the
  // hub's calendar ID, so an empty ID never matches an empty calendar ID.
  const bool entered_log = quiet.Test([&] {
    const std::string id = Required(mExplorer.get()).CurrentFolder()->EntryID();
    return !id.empty() && id == hub->GetCalendarID();
  });
  if (entered_log) quiet.Attempt([&] { hub->SwitchingToTasklog(); });
  if (terminated_) return;
  if (!hub->mOutlook2003orLater) return;
  // Only HandleSideBySide disables the list view; a failed test enables it.
  bool both_shown = false;
  quiet.Attempt([&] {
    // Both the work log and the default calendar must be selected; any failing read leaves
    // both_shown false.
    both_shown = mExplorer->IsFolderSelected(mWorkLogFolder) && mExplorer->IsFolderSelected(DefaultCalendar());
  });
  if (!both_shown) quiet.Attempt([&] { Required(mTallyvaneToolbars.get()).ListAvailable(true); });
}

void TallyvaneExplorer::mExplorer_SelectionChange() {
  GuardedSteps steps(mLog, mTraceInfo, "selchange error ");
  steps.Run([&] {
    steps.Trace("selection change");
    TryToolbars();
    Required(mMain).WatchWindowsAgain();
    Required(mMain).CreateScheduledReports();
    if (terminated_) return;
    if (Required(mMain).mOutlook2003orLater) {
      steps.Trace("handle sbs");
      HandleSideBySide();
    }
  });
}

void TallyvaneExplorer::HandleSideBySide() {
  // A call that arrives while one runs returns at once. The flag is cleared after the steps
  // whether they failed or not.
  if (terminated_ || mSideBySideBusy) return;
  mSideBySideBusy = true;
  GuardedSteps steps(mLog, mTraceInfo, "sidebyside error ");
  bool available = true;
  bool both = false;
  const bool ran = steps.Run([&] {
    WindowsHub& hub = Required(mMain);
    const std::string calendar_view = Required(hub.Strings()).mCalendarViewName;
    steps.Trace("sbs current folder: " + mExplorer->CurrentFolder()->Name());
    const bool calendarShown = mExplorer->IsFolderSelected(DefaultCalendar());
    const bool logShown = mExplorer->IsFolderSelected(mWorkLogFolder);
    const std::string default_view = hub.mDefaultCalendarView;
    // When the log is hidden, or shown beside the calendar, the product's view gives way to the
    // hub's default view, if one is known.
    if (!logShown || calendarShown) {
      if (mExplorer->CurrentView() == calendar_view) {
        steps.Trace("view is ours, switch to default");
        if (!default_view.empty()) mExplorer->SetCurrentView(default_view);
      }
    }
    // With both shown, the list becomes unavailable. "don't flush us in" is traced only on the
    // first such call, because mBothShown holds the previous outcome.
    if (logShown && calendarShown) {
      steps.Trace("us and calendar, current folder: " + mExplorer->CurrentFolder()->Name());
      available = false;
      if (!mBothShown) steps.Trace("don't flush us in");
      both = true;
    }
    if (logShown && !calendarShown) {
      const std::string view = mExplorer->CurrentView();
      // The default view name need only occur within the current one: with default "Day", a
      // current view "Day/Week" also switches to the product's view.
      if (!default_view.empty() && view.find(default_view) != std::string::npos) {
        steps.Trace("view is the default calendar view");
        mExplorer->SetCurrentView(calendar_view);
      }
    }
  });
  mSideBySideBusy = false;
  // A failed run leaves mBothShown and the list's availability as they were.
  if (!ran) return;
  mBothShown = both;
  steps.Run([&] { Required(mTallyvaneToolbars.get()).ListAvailable(available); });
}

void TallyvaneExplorer::mExplorer_Close() {
  GuardedSteps quiet(nullptr, "", "");
  quiet.Attempt([&] { Required(mTallyvaneToolbars.get()).Terminate(); });
  // The controls end before the hub drops the wrapper; the sink's lock keeps the object alive
  // while RemoveExplorer runs.
  quiet.Attempt([&] { Required(mMain).RemoveExplorer(this); });
}
