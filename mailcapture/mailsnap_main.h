// The e-mail capture add-in's main object: its start (the debug log, the
// shared utilities, the test of Outlook's e-mail security guard), the hooks
// on Outlook's application, explorers and inspectors, the wrappers of the
// open windows, the e-mail record and the end.
//
// States: created; idle (the guard is in force: nothing is ever wrapped or
// recorded); waiting for the logon; running (the wrappers follow the
// windows and their calls write records); silenced (Outlook refused a
// guarded call: no record is written and no recipient read until Outlook
// ends); terminated (every call returns at once, writing nothing).
//
// Every step of every operation is guarded: a failing step writes one error
// line to the debug log and the next step runs; nothing reaches the caller.
// Outlook's thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/host_calls.h"
#include "addin-shared/tallyvane_common_utils.h"
#include "addin-shared/tallyvane_debug_log.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/events.h"

namespace platform::outlook {
class Application;
class Explorer;
class Explorers;
class Inspector;
class Inspectors;
class MailItem;
class MAPIFolder;
}  // namespace platform::outlook

class MailsnapExplorer;
class MailsnapInspector;

class MailsnapMain {
 public:
  // Outlook's recipient types that the lists are built for.
  static constexpr int kRecipientsTo = 1;
  static constexpr int kRecipientsCc = 2;
  // What a watcher logs when it leaves a mail unrecorded for want of its
  // recipient lists.
  static constexpr char kRecipientsUnread[] = "recipients not read whole: mail not recorded";

  // `calls` belongs to the connection and outlives this object.
  explicit MailsnapMain(HostCalls& calls);
  ~MailsnapMain();
  MailsnapMain(const MailsnapMain&) = delete;
  MailsnapMain& operator=(const MailsnapMain&) = delete;

  // First start stage: the log, the utilities, the guard test; then waits
  // for Outlook's MapiLogonComplete.
  void Initialize(const std::string& progID, const std::shared_ptr<platform::outlook::Application>& AppObject);
  // Second stage, once, at the logon: wraps the open mail windows, then the
  // explorers, and follows new ones.
  void MailsnapMain_Run();

  // The wrapper registry. A wrapper's close handler removes itself; the
  // last explorer's removal ends the add-in.
  void RemoveExplorer(MailsnapExplorer* explorer);
  void RemoveDeadExplorers();
  void RemoveInspector(MailsnapInspector* inspector);

  // The e-mail record: appends one line for the mail to the day's record
  // file unless it repeats the last line built, its second included.
  void StartMailView(const std::shared_ptr<platform::outlook::MAPIFolder>& folder,
                     const std::shared_ptr<platform::outlook::MailItem>& item, const std::string& tolist,
                     const std::string& cclist);
  // The mail's recipients of `recipType` (1 To, 2 Cc) as "Name (address)"
  // entries joined by ";"; "" while silenced. No value (logged) when the
  // list could not be read whole: a caller records no mail with such a list.
  std::optional<std::string> BuildRecipList(int recipType, const std::shared_ptr<platform::outlook::MailItem>& item);

  // The end: stops the log, drops the wrappers (not terminated) and every
  // hook on Outlook. A second call does nothing.
  void Terminate();

  std::unique_ptr<TallyvaneCommonUtils> mCommonUtils;
  std::string mErrorText;
  std::string mTLVersion;
  std::string mMailsnapID;
  std::vector<std::shared_ptr<MailsnapExplorer>> mExplorerList;
  std::vector<std::shared_ptr<MailsnapInspector>> mInspectorList;
  bool mSecurityPopups = false;
  std::shared_ptr<platform::outlook::Application> mApplication;

 private:
  void mApplication_MapiLogonComplete();
  void mExplorers_NewExplorer(const std::shared_ptr<platform::outlook::Explorer>& explorer);
  void mInspectors_NewInspector(const std::shared_ptr<platform::outlook::Inspector>& inspector);

  void AddExplorer(const std::shared_ptr<platform::outlook::Explorer>& explorer);
  void AddInspector(const std::shared_ptr<platform::outlook::Inspector>& inspector);

  // Sets the latch and writes the guard's mark in the registry.
  void Silence();
  // Appends mLastRecord to the file of `instant`'s day; false when it was
  // not written whole (logged).
  bool WriteEmailRecord(platform::locale::Date instant);

  HostCalls& calls_;
  std::unique_ptr<TallyvaneDebugLog> mAppLog;
  std::string mTraceInfo;
  std::shared_ptr<platform::outlook::Explorers> mExplorers;
  std::shared_ptr<platform::outlook::Inspectors> mInspectors;
  std::string mLastRecord;
  platform::outlook::Subscription logon_;
  platform::outlook::Subscription new_explorer_;
  platform::outlook::Subscription new_inspector_;
  bool terminated_ = false;
};
