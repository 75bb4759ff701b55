// The hub as every service of the add-in sees it: the core services (string
// table, configuration, utilities, common utilities, debug log), Outlook's
// application, the hub's shared state and the mark of the long operation
// that is running. Each service's own view of the hub (`WorkLogHub`,
// `ProjectsHub`, `ReportHub`, `WindowsHub`) extends this one with the hub
// operations that service calls; `TallyvaneMain` implements them all.
//
// Services keep a non-owning pointer to the hub from their Initialize to
// their Terminate. Outlook's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "addin-shared/host_calls.h"
#include "addin/core/utils_hub.h"

class LogSink;
class TallyvaneUtils;
namespace platform::outlook {
class Application;
}  // namespace platform::outlook

// The long operations that must not run inside one another: an import
// (SyncData) or a report (a report or the scheduled reports pass).
enum class LongRun { kNone, kImport, kReport };

// Why an import did not bring the work log up to date: it failed (a read or
// a write, or the add-in ended), the user cancelled it, or another import
// was under way (further down this session's stack, or another program's
// on the data folder). Only a failure is a reason to wait for the next
// session; the others pass with the import.
enum class ImportShortfall { kFailed, kCancelled, kBusy };

class ServiceHub : public UtilsHub {
 public:
  ServiceHub() = default;
  ServiceHub(const ServiceHub&) = delete;
  ServiceHub& operator=(const ServiceHub&) = delete;

  // The hub's mUtils; null when the hub could not make it.
  virtual TallyvaneUtils* Utils() = 0;
  // The debug log; null after the hub's Terminate (lines are then dropped).
  virtual LogSink* Log() = 0;
  // The hub's mApplication; null after the hub's Terminate.
  virtual std::shared_ptr<platform::outlook::Application> Application() = 0;
  // The add-in's host entries: every event handler, click and dialog
  // callback opens a HostCall on it first, and whatever the add-in frees
  // while a call may be running goes through its Retire
  // (addin-shared/host_calls.h).
  virtual HostCalls& Calls() = 0;

  // Shared state, read anew at every use.
  // Outlook's e-mail security guard is to be expected: item bodies are not
  // read and report mails are shown rather than sent. Only ever goes from
  // false to true while Outlook runs (after Outlook's error 287).
  bool mSecurityPopups = false;
  // The Business Contact Manager switch; nothing sets it.
  bool mHandleBCM = false;
  // First start of this version ("CurrentVersion" was empty or another).
  bool mNewVersion = false;
  // "V2 Migrated" is not "True"; cleared by MigrateToV2.
  bool mV2MigrationRequired = false;
  // Outlook's major version is 11 or later; set by the second start stage.
  bool mOutlook2003orLater = true;
  // The granule length in minutes, from "Granule Size" (seconds).
  int32_t mGranuleSize = 5;
  // The calendar view's time scale: "6" when mGranuleSize is 6, else "5".
  std::string mCalDisplaySize;
  // "tlwatch.exe" in the installation folder; "" when that is not recorded.
  std::string mTrackerInstallPath;
  // The work-log folder's ordinary calendar view; "" until the work log
  // makes its views.
  std::string mDefaultCalendarView;
  // The long operation running now; set only through LongRunMark.
  LongRun mLongRun = LongRun::kNone;
};

// Marks `run` as running on the hub for its scope, then restores the mark
// it found (a nested pass leaves the outer one marked).
class LongRunMark {
 public:
  LongRunMark(ServiceHub& hub, LongRun run) : hub_(hub), previous_(hub.mLongRun) { hub.mLongRun = run; }
  ~LongRunMark() { hub_.mLongRun = previous_; }
  LongRunMark(const LongRunMark&) = delete;
  LongRunMark& operator=(const LongRunMark&) = delete;

 private:
  ServiceHub& hub_;
  LongRun previous_;
};

// Runs a dialog's handler as one host entry, so that nothing it frees goes
// before the outermost add-in call returns. A dialog that has let go of its
// hub runs the handler as it is.
inline void AsHostCall(ServiceHub* hub, const std::function<void()>& handler) {
  if (hub == nullptr) return handler();
  HostCall call(hub->Calls());
  handler();
}
