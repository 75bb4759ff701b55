// Follows one Outlook explorer: whenever its selection or folder changes and
// it then shows exactly one mail in its reading pane, that mail is recorded
// through the main object. One per explorer, made by MailsnapMain.
// Outlook's thread only.
#pragma once

#include <memory>
#include <string>

#include "addin-shared/host_calls.h"
#include "addin-shared/log_sink.h"
#include "platform/outlook/events.h"

namespace platform::outlook {
class Explorer;
}

class MailsnapMain;

class MailsnapExplorer {
 public:
  explicit MailsnapExplorer(HostCalls& calls);

  void Initialize(LogSink* applog, MailsnapMain* main, std::shared_ptr<platform::outlook::Explorer> explorer);
  // Stops following the explorer and lets go of the main object and log.
  void Terminate();
  // Stops the explorer's events without terminating: a wrapper that its
  // owner drops hears nothing more.
  void Drop();

  // The explorer followed; null before Initialize and after Terminate.
  const std::shared_ptr<platform::outlook::Explorer>& mExplorer() const { return explorer_; }

 private:
  void SetExplorer(std::shared_ptr<platform::outlook::Explorer> explorer);
  void RefreshSelection();
  void mExplorer_SelectionChange();
  void mExplorer_FolderSwitch();
  void mExplorer_Close();

  HostCalls& calls_;
  std::shared_ptr<platform::outlook::Explorer> explorer_;
  MailsnapMain* mMain = nullptr;
  LogSink* mAppLog = nullptr;
  std::string mTraceInfo;
  std::string mErrorText;
  platform::outlook::Subscription selection_change_;
  platform::outlook::Subscription folder_switch_;
  platform::outlook::Subscription close_;
};
