// The hub's start-up, second stage, one-time migration and shut-down.
#include "addin/hub/tallyvane_main.h"

#include <utility>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/host_calls.h"
#include "addin-shared/outlook_version.h"
#include "addin-shared/step_error.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_debug_log.h"
#include "addin/core/progress_bar_form.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "addin/core/whole_number.h"
#include "platform/locale/rounding.h"
#include "platform/office/picture.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/ui/message_box.h"
#include "platform/win/system_root.h"

namespace {

// Written to the debug log once Initialize has set up the services, naming the revision of this
// file.
constexpr const char* kRevision = "tallyvane_main.cc 2.1";
// The registry value name that Initialize reads and MigrateToV2 writes. Only the text "True"
// counts as migrated; an unset value or any other text marks the migration as still required.
constexpr const char* kMigratedValue = "V2 Migrated";
// The tracker's own fallback granule length, in minutes.
constexpr int32_t kFallbackGranuleSize = 5;

// The granule length in minutes for "Granule Size" (seconds). A text that is
// not a whole number or is over 32767 raises (the caller logs it and falls
// back); so does nothing else.
int32_t GranuleMinutes(const std::string& seconds_text) {
  // Any value from -32768 to 32767 passes. Worked examples: "90" is 1.5 minutes and rounds to 2;
  // "150" is 2.5 and rounds to 2, because half rounds to even; "20" rounds to 0. Negative text
  // also comes out at 0 or below, and the caller then keeps its fallback.
  int32_t seconds = WholeNumber(seconds_text);
  if (seconds > 32767 || seconds < -32768) throw step_error::Overflow();
  return static_cast<int32_t>(platform::locale::RoundHalfEven(seconds / 60.0));
}

// Creates a service with its maker; nothing when the build lacks it.
template <typename T>
std::shared_ptr<T> Make(const Maker<T>& maker) {
  // An empty maker gives a null member. Each accessor that reaches it later raises "the ... is not
  // built" for that one step.
  return maker ? maker() : nullptr;
}

}  // namespace

// The makers are moved in and kept so that the service accessors can tell an absent service from
// one that failed to be made.
TallyvaneMain::TallyvaneMain(ServiceMakers makers, HostCalls& calls) : makers_(std::move(makers)), calls_(calls) {}

TallyvaneMain::~TallyvaneMain() = default;

GuardedSteps TallyvaneMain::Steps(const std::string& prefix) {
  // Failing steps log the prefix, the description, ":" and whatever mErrorText holds at the time.
  // Setting mErrorText before a group of steps therefore labels their failures.
  return GuardedSteps(Log(), mTraceInfo, prefix, ":", mErrorText);
}

// There is no log and no prefix, so a failure is dropped without a line.
GuardedSteps TallyvaneMain::SilentSteps() { return GuardedSteps(nullptr, mTraceInfo, ""); }

LogSink* TallyvaneMain::Log() { return mTallyvaneDebugLog.get(); }

std::string TallyvaneMain::OutlookVersion() { return Required(mApplication.get()).Version(); }

void TallyvaneMain::Initialize(const std::string& /*progID*/, ApplicationPtr AppObject) {
  // Once Terminate has run, a second Initialize does nothing.
  if (terminated_) return;
  // Phase 1: no log exists yet, so failures are skipped silently.
  GuardedSteps quiet = SilentSteps();
  // Drops any Outlook objects left from an earlier start before new ones are taken.
  quiet.Run([&] { ZeroReferences(); });
  mTallyvaneWorkLog = Make(makers_.work_log);
  mTallyvaneDataHandler = Make(makers_.data_handler);
  mTallyvaneDebugLog = std::make_unique<TallyvaneDebugLog>();
  mTallyvaneAnalyser = Make(makers_.analyser);
  mTallyvaneReport = Make(makers_.report);
  mTallyvaneProjectManager = Make(makers_.project_manager);
  mProjectSettingsForm = Make(makers_.project_settings_form);
  mReportForm = Make(makers_.report_form);
  mAboutBoxForm = Make(makers_.about_box);
  mStrings = std::make_unique<TallyvaneStrings>();
  mConfig = std::make_unique<TallyvaneConfig>();
  mUtils = std::make_unique<TallyvaneUtils>();
  mCommonUtils = std::make_unique<TallyvaneCommonUtils>();
  mToolbarUtils = Make(makers_.toolbar_utils);

  mTraceInfo = "TLMain";
  mOutlook2003orLater = true;
  mOutlook2007orLater = true;
  mNewVersion = false;
  mV2MigrationRequired = false;
  mDefaultCalendarView = "";
  mApplication = AppObject;
  quiet.Run([&] {
    // Outlook raises the logon event with no host call open, so the handler opens one before it
    // runs the second stage.
    mLogonComplete = Required(AppObject.get()).OnMapiLogonComplete.Subscribe([this] {
      HostCall call(calls_);
      mApplicationWithEvents_MapiLogonComplete();
    });
  });
  quiet.Run([&] { mNamespace = Required(AppObject.get()).GetNamespace("MAPI"); });
  quiet.Run([&] { mStrings->Initialize(); });
  quiet.Run([&] { mConfig->Initialize(); });
  quiet.Run([&] {
    // This step needs both the config's version and mCommonUtils to exist. The order above ensures
    // that.
    mTallyvaneDebugLog->Initialize(mCommonUtils.get(), mConfig->mTLVersion, "WorkLogTrace1.out",
                                   "WorkLogTrace2.out", 0);
  });
  quiet.Run([&] {
    std::string version;
    // A failed version read leaves the version empty, so the common utilities are still set up.
    quiet.Attempt([&] { version = Required(AppObject.get()).Version(); });
    mCommonUtils->Initialize(mTallyvaneDebugLog.get(), mStrings->mFolderName, version);
  });
  quiet.Run([&] { mUtils->Initialize(mTallyvaneDebugLog.get(), this); });
  // The log starts only after every core object holds it. Phase 2 below is the first to write
  // lines.
  quiet.Run([&] { mTallyvaneDebugLog->Start(); });

  // Phase 2: settings and services, each failing step logged.
  GuardedSteps steps(Log(), mTraceInfo, "TLMaininit failed on a call: ", " ", mErrorText);
  mHandleBCM = false;
  // Runs before anything that might read an item body or send a mail.
  steps.Run([&] { mSecurityPopups = mCommonUtils->EmailObjectGuardInPlace(); });
  steps.Run([&] {
    std::string old = RegistryDataText(mUtils->GetRegistryValue(mStrings->mRegistryValueVersion));
    steps.Trace("Oldver: " + old + " currVer: " + mConfig->mTLVersion);
    // A value that is absent or that differs from the running version marks the first start of
    // this version. The current version is then stored, so the next start is not new.
    if (steps.Test([&] { return old.empty() || old != mConfig->mTLVersion; })) {
      mNewVersion = true;
      mUtils->SetRegistryValue(mStrings->mRegistryValueVersion, mConfig->mTLVersion);
    }
  });
  steps.Run([&] {
    if (steps.Test([&] { return RegistryDataText(mUtils->GetRegistryValue(kMigratedValue)) != "True"; })) {
      mV2MigrationRequired = true;
    }
  });
  steps.Run([&] {
    // A length the tracker cannot use falls back to its own default: an
    // unset value, text, a number beyond 32767 seconds or under a minute,
    // and a value that is not a string (the tracker reads strings only, so
    // a REG_DWORD leaves it on its default too).
    mGranuleSize = kFallbackGranuleSize;
    // The fallback is set first, so a failing step anywhere below still leaves mGranuleSize at 5
    // minutes.
    RegistryData stored = mUtils->GetRegistryValue(mStrings->mRegistryValueGranuleSize);
    const std::string* seconds_text = std::get_if<std::string>(&stored);
    if (seconds_text == nullptr || seconds_text->empty()) return;
    const std::string& seconds = *seconds_text;
    int32_t minutes = GranuleMinutes(seconds);
    // A value that rounds to 0 minutes, such as "20", keeps the fallback.
    if (minutes >= 1) mGranuleSize = minutes;
  });
  // Must follow the granule size, because the display size is derived from it.
  steps.Run([&] { UpdateCalDisplaySize(); });
  steps.Run([&] {
    mTrackerInstallPath = "";
    std::string folder = mUtils->GetInstallFolderName();
    // An install folder that is not recorded leaves the path empty.
    if (!folder.empty()) mTrackerInstallPath = platform::win::JoinPath(folder, "tlwatch");
  });
  // The toolbar utilities and dialogs are given the hub before the services start, so nothing in a
  // service's Initialize finds them unset.
  steps.Run([&] { ToolbarUtilsService().Initialize(Log(), this); });
  steps.Run([&] { ProjectSettingsService().Initialise(this, Log()); });
  steps.Run([&] { ReportDialogService().Initialise(this, Log()); });
  mExplorerCount = 0;
  mInspectorCount = 0;
  steps.Trace(std::string("Initialize ") + kRevision);
  // The work log is set up first; the other services receive the same application and namespace.
  // The namespace is null if GetNamespace failed in phase 1.
  steps.Run([&] { WorkLogService().Initialize(this, AppObject, mNamespace, Log()); });
  steps.Run([&] { DataHandlerService().Initialize(this, AppObject, mNamespace, Log()); });
  steps.Run([&] { AnalyserService().Initialize(this, AppObject, Log()); });
  steps.Run([&] { ReportService().Initialize(this, AppObject, Log()); });
  steps.Run([&] { ProjectManagerService().Initialize(this, AppObject, mNamespace, Log()); });
  mHandleBCM = false;
  // Runs last, once every service has its settings.
  steps.Run([&] { mUtils->CleanUpOldFiles(); });
  steps.Trace("Initialized, run next ");
}

void TallyvaneMain::TallyvaneMain_Run() {
  if (terminated_) return;
  GuardedSteps steps(Log(), mTraceInfo, "Run failed ", " ", mErrorText);
  mErrorText = "entry";
  steps.Trace("Entering run");
  std::string version;
  // A failed version read clears both flags. After that, nothing in the add-in assumes the newer
  // object models.
  if (steps.Run([&] { version = Required(mApplication.get()).Version(); })) {
    steps.Trace("version: " + version);
    int major = OutlookMajorVersion(version);
    // Majors 8 to 10 clear both flags and 11 clears only the 2007 one. Any other major leaves both
    // at true, as Initialize set them.
    if (major >= 8 && major <= 10) {
      mOutlook2003orLater = false;
      mOutlook2007orLater = false;
    } else if (major == 11) {
      mOutlook2007orLater = false;
    }
  } else {
    mOutlook2003orLater = false;
    mOutlook2007orLater = false;
  }
  // Each mErrorText change labels the unnamed steps that follow, in every log line they write.
  mErrorText = "create log";
  steps.Trace(std::string("new version? ") + (mNewVersion ? "True" : "False"));
  steps.Run([&] {
    // A first start of this version is passed on, so the work log can be rebuilt for it.
    WorkLogService().TallyvaneWorkLog_CreateWorkLog(mNewVersion);
    steps.Trace("created log ");
  });
  mErrorText = "log created";
  steps.Run("load forms", [&] {
    WorkLogService().LoadForms();
    steps.Trace("loaded forms");
  });
  steps.Run("init projects", [&] {
    ProjectManagerService().InitProjects();
    steps.Trace("inited projects");
  });
  steps.Run("BCM initialisation", [&] { WorkLogService().InitBCMProjects(); });
  steps.Run("load icons", [&] { LoadToolbarPictures(); });
  WrapOpenExplorers(steps);
  // Wrapping the open explorers can let the host run, and the hub may be terminated meanwhile. The
  // inspectors and the inbox are then left alone.
  if (terminated_) return;
  WrapOpenInspectors(steps);
  steps.Run([&] { WatchInbox(); });
}

void TallyvaneMain::LoadToolbarPictures() {
  GuardedSteps steps(Log(), mTraceInfo, "Run failed ", " ", mErrorText);
  std::string folder = mUtils->GetInstallFolderName();
  // A missing, cut-short or foreign file leaves its picture empty.
  auto load = [&](const char* name) {
    PicturePtr picture;
    // A failed load is swallowed, so the picture stays null and the next picture is still tried.
    steps.Attempt([&] { picture = platform::office::LoadPicture(platform::win::JoinPath(folder, name)); });
    return picture;
  };
  mTallyvaneIcon = load("TLSettingsIconImage.bmp");
  mTallyvaneIconMask = load("TLSettingsIconMask.bmp");
  // The settings icon and its mask are traced separately, so the log shows which of the two is
  // missing.
  if (!mTallyvaneIcon) steps.Trace("icon load failed");
  if (!mTallyvaneIconMask) steps.Trace("mask load failed");
  mTallyvaneRefreshIcon = load("TLRefreshIcon.bmp");
  if (!mTallyvaneRefreshIcon) steps.Trace("clock load failed");
  mTallyvaneRefreshMaskIcon = load("TLRefreshIconMask.bmp");
}

void TallyvaneMain::WatchInbox() {
  // The collection is held in mMailItems for as long as the subscription lives; Terminate drops
  // both.
  mMailItems = Required(Required(mNamespace.get()).GetDefaultFolder(6).get()).Items();
  mItemAdd = mMailItems->OnItemAdd.Subscribe([this](const ItemPtr&) {
    // Each new mail is handled inside one host call, like every other event entry.
    HostCall call(calls_);
    mMailItems_ItemAdd();
  });
}

void TallyvaneMain::MigrateToV2() {
  // Runs only when Initialize found the migrated mark missing, and only until the pass completes
  // or the hub ends.
  if (terminated_ || !mV2MigrationRequired) return;
  GuardedSteps steps(Log(), mTraceInfo, "AddExplorer error ", ":", mErrorText);
  steps.Trace("migrate");
  auto progress = std::make_unique<ProgressBarForm>();
  steps.Run([&] {
    progress->Initialise(mStrings->mLogName, "Upgrading your activities to Tallyvane V2.",
                         " This may take several minutes...", "", 100, false);
  });
  std::shared_ptr<platform::outlook::Items> items;
  int32_t count = 0;
  steps.Run([&] {
    auto folder = WorkLogService().GetSyncedWorkLog(true);
    items = Required(folder.get()).Items();
    // If this step fails, count stays 0 and the loop below does not run. The mark is still
    // written.
    count = items->Count();
  });
  steps.Run([&] { progress->Show(); });
  // Walks from the last item down to item 1, checking terminated_ before each item.
  for (int32_t remaining = count; remaining > 0 && !terminated_; --remaining) {
    steps.Run([&] {
      auto item = std::dynamic_pointer_cast<platform::outlook::AppointmentItem>(items->Item(remaining));
      Required(item.get()).ReminderPlaySound();
    });
    steps.Run([&] {
      // Progress is the share already done. For count 4 it shows 0, 25, 50 and 75, and an empty
      // folder never reaches this line.
      progress->Update(static_cast<int32_t>(platform::locale::RoundHalfEven(
          static_cast<double>(count - remaining) / count * 100)));
    });
    // On cancel the user is told that the add-in still works, and the pass stops. The mark is then
    // written as for a finished pass.
    if (progress->IsCancelled()) {
      platform::ui::MsgBox(
          "Migration cancelled. Tallyvane will work, but the list view may be slow to load the first time you "
          "view it");
      break;
    }
  }
  steps.Run([&] { progress->Unload(); });
  // The hub ended during the pass (the last window closed at a pump): the
  // pass is incomplete and stays due.
  if (terminated_) return;
  steps.Run([&] {
    mUtils->SetRegistryValue(kMigratedValue, "True");
  });
  // Cleared even when the registry write failed, so the pass is not offered again this session.
  mV2MigrationRequired = false;
}

void TallyvaneMain::Terminate() {
  if (terminated_) return;
  GuardedSteps steps(Log(), mTraceInfo, "TLMain Term failed on a call: ", "", mErrorText);
  // An activity window still open (the add-in disconnected under it) asks
  // first, while every service still runs, whether to keep its unsaved
  // edits. Its question lets the host run: the hub may end meanwhile.
  auto inspectors = mInspectorList;
  // The list is walked as a copy, because a handler's question can change the hub's own list
  // meanwhile.
  for (const auto& handler : inspectors) steps.Run([&] { handler->AskToSaveChanges(); });
  if (terminated_) return;
  // Must come while the report service still runs and before terminated_ is set, so the put-back
  // settings reach it.
  if (mReportForm) steps.Run([&] { mReportForm->PutBackUnsavedSettings(); });
  // Set before the services end, so any event or call that re-enters from here on returns at once.
  terminated_ = true;
  steps.Trace("Main terminate");
  // Ends a service; the object itself stays until the hub is freed, as its
  // code may still be running further up the stack.
  auto end = [&](auto* service, const char* line) {
    if (service == nullptr) return;
    steps.Trace(line);
    steps.Run([&] { service->Terminate(); });
  };
  end(mTallyvaneWorkLog.get(), "clean worklog");
  end(mTallyvaneAnalyser.get(), "clean analyser");
  end(mTallyvaneReport.get(), "clean reporter");
  end(mTallyvaneProjectManager.get(), "clean ProjMan");
  end(mTallyvaneDataHandler.get(), "clean data handler");
  mErrorText = "inspectors";
  while (!mInspectorList.empty()) {
    std::shared_ptr<InspectorWrapper> handler = mInspectorList.front();
    mInspectorList.erase(mInspectorList.begin());
    // Each handler leaves the list before it is ended. Retire keeps the object alive until no host
    // call into the add-in is running.
    steps.Run([&] { handler->Terminate(); });
    calls_.Retire(std::move(handler));
  }
  mErrorText = "explorers";
  while (!mExplorerList.empty()) {
    std::shared_ptr<ExplorerWrapper> handler = mExplorerList.front();
    mExplorerList.erase(mExplorerList.begin());
    steps.Run([&] { handler->Terminate(); });
    calls_.Retire(std::move(handler));
  }
  // Dropping the subscriptions: no Outlook event reaches the hub from here.
  mLogonComplete.Reset();
  mNewExplorer.Reset();
  mNewInspector.Reset();
  mItemAdd.Reset();
  // The debug log ends after the services and handlers, so their closing lines are still written.
  // Later steps use SilentSteps.
  if (mTallyvaneDebugLog) mTallyvaneDebugLog->Terminate();
  if (mCommonUtils) SilentSteps().Run([&] { mCommonUtils->Terminate(); });
  mErrorText = "forms";
  auto unload = [&](auto* dialog) {
    if (dialog != nullptr) SilentSteps().Run([&] { dialog->Unload(); });
  };
  unload(mProjectSettingsForm.get());
  unload(mReportForm.get());
  unload(mAboutBoxForm.get());
  mOpenDialogs.UnloadAll();
  // The Outlook objects go last, after every user of them has ended.
  mNamespace.reset();
  mApplication.reset();
  mExplorers.reset();
  mInspectors.reset();
  mMailItems.reset();
  mTallyvaneIcon.reset();
  mTallyvaneIconMask.reset();
  mTallyvaneRefreshIcon.reset();
  mTallyvaneRefreshMaskIcon.reset();
  mErrorText = "";
}

void TallyvaneMain::ZeroReferences() {
  // Only the Outlook objects are held here; the services are made anew by
  // Initialize, which calls this first.
  mNamespace.reset();
  mApplication.reset();
  // Initialize subscribes anew right after this, so any earlier logon subscription must be dropped
  // first.
  mLogonComplete.Reset();
  mExplorers.reset();
  mInspectors.reset();
}
