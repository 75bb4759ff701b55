// The add-in's handler of one Outlook explorer window. It owns the window's
// menu and toolbar controls (TallyvaneToolbars) and listens to the window's
// events: it makes the controls, retrying on later events until Outlook
// lets them be made (never twice); entering the work log starts the
// import; every selection change lets the hub send the scheduled reports
// that are due and, on Outlook 2003 and later, keeps the product's calendar
// view apart from the default calendar shown beside it; Close takes the
// wrapper out of the hub's list.
//
// The hub owns the wrapper (by shared pointer); a handler keeps it alive
// until it returns, even when the hub drops it meanwhile. After Terminate
// every handler and operation does nothing. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/hub/windows_service.h"
#include "platform/outlook/events.h"

class GuardedSteps;
class TallyvaneToolbars;

class TallyvaneExplorer : public ExplorerWrapper {
 public:
  TallyvaneExplorer();
  ~TallyvaneExplorer() override;

  void Initialize(LogSink* applog, WindowsHub* main, std::shared_ptr<platform::outlook::Explorer> Explorer,
                  int32_t id) override;
  void Terminate() override;
  void SuspendorResumeEvents(bool suspend) override;
  void HandleSideBySide();
  void CreateToolbars() override;
  void RefreshExplorer() override;

  std::string mTraceInfo;
  std::shared_ptr<TallyvaneToolbars> mTallyvaneToolbars;

 private:
  // Attaches the wrapper to `explorer`'s events (null detaches).
  void SetExplorer(std::shared_ptr<platform::outlook::Explorer> explorer);
  // One attempt at the controls while they do not exist yet.
  void TryToolbars();

  void mExplorer_Activate();
  void mExplorer_FolderSwitch();
  void mExplorer_SelectionChange();
  void mExplorer_Close();

  WindowsHub* mMain = nullptr;
  LogSink* mLog = nullptr;
  HostCalls* mCalls = nullptr;
  int32_t mId = 0;
  std::string mStepLabel;
  bool mToolbarsCreated = false;
  std::shared_ptr<platform::outlook::MAPIFolder> mWorkLogFolder;
  std::shared_ptr<platform::outlook::Explorer> mHeldExplorer;
  bool mSideBySideBusy = false;
  bool mBothShown = false;
  bool terminated_ = false;
  std::shared_ptr<platform::outlook::MAPIFolder> DefaultCalendar();
  platform::outlook::Subscription activate_, maximize_, minimize_, view_switch_, folder_switch_, selection_, close_;
};
