#include "mailcapture/mailsnap_explorer.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "mailcapture/host_entry.h"
#include "mailcapture/mailsnap_main.h"
#include "platform/outlook/explorer.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/selection.h"

namespace outlook = platform::outlook;

namespace {

constexpr char kRevision[] = "mailsnap_explorer.cc 1.2.5";

}  // namespace

MailsnapExplorer::MailsnapExplorer(HostCalls& calls) : calls_(calls) {}

void MailsnapExplorer::Initialize(LogSink* applog, MailsnapMain* main, std::shared_ptr<outlook::Explorer> explorer) {
  mTraceInfo = "MailsnapExplorer";
  mErrorText = "init exp";
  mAppLog = applog;
  GuardedSteps steps(mAppLog, mTraceInfo, "Init exp error ", " & ", mErrorText);
  steps.Trace(std::string("Init explorer ") + kRevision);
  mMain = main;
  if (!steps.Run([&] { SetExplorer(std::move(explorer)); })) steps.Trace("final");
  steps.Trace("Inited");
}

void MailsnapExplorer::Terminate() {
  if (mAppLog != nullptr) mAppLog->Out(mTraceInfo, "Explorer terminated");
  SetExplorer(nullptr);
  mMain = nullptr;
  mErrorText.clear();
  mAppLog = nullptr;
}

void MailsnapExplorer::Drop() {
  selection_change_.Reset();
  folder_switch_.Reset();
  close_.Reset();
}

void MailsnapExplorer::SetExplorer(std::shared_ptr<outlook::Explorer> explorer) {
  Drop();
  explorer_ = std::move(explorer);
  if (!explorer_) return;
  selection_change_ =
      explorer_->OnSelectionChange.Subscribe([this] { EnterFromHost(calls_, [this] { mExplorer_SelectionChange(); }); });
  folder_switch_ =
      explorer_->OnFolderSwitch.Subscribe([this] { EnterFromHost(calls_, [this] { mExplorer_FolderSwitch(); }); });
  close_ = explorer_->OnClose.Subscribe([this] { EnterFromHost(calls_, [this] { mExplorer_Close(); }); });
}

void MailsnapExplorer::RefreshSelection() {
  GuardedSteps steps(mAppLog, mTraceInfo, "RefreshSelection error ", " & ", mErrorText);
  steps.Trace("Refresh selection");
  outlook::Explorer* explorer = explorer_.get();
  // A test that fails counts as passed: the steps it guards still run.
  if (!steps.Test("CurrentFolder", [&] { return Required(explorer).CurrentFolder() != nullptr; })) return;
  steps.SetLabel("IsPaneVis");
  steps.Trace("check if preview pane visible");
  if (!steps.Test([&] { return Required(explorer).IsPaneVisible(outlook::kOlPreview); })) return;
  steps.Trace("preview pane visible");
  if (!steps.Test([&] { return Required(explorer).Selection()->Count() == 1; })) return;
  steps.Trace("one selection");
  steps.SetLabel("Selection");
  if (!steps.Test([&] { return outlook::AsMailItem(Required(explorer).Selection()->Item(1)) != nullptr; })) return;
  steps.Trace("is mail");
  // One step, each value asked of the explorer afresh, taken once more
  // when a read fails: one failed call does not leave the mail unrecorded.
  // A recipient list not read whole leaves it unrecorded.
  ReadAgainOnFailure(steps, [&] {
    auto selected = [&] {
      auto mail = outlook::AsMailItem(Required(explorer).Selection()->Item(1));
      if (!mail) throw step_error::TypeMismatch();
      return mail;
    };
    MailsnapMain& main = Required(mMain);
    std::optional<std::string> to = main.BuildRecipList(MailsnapMain::kRecipientsTo, selected());
    std::optional<std::string> cc;
    if (to) cc = main.BuildRecipList(MailsnapMain::kRecipientsCc, selected());
    if (!to || !cc) {
      steps.Trace(MailsnapMain::kRecipientsUnread);
      return;
    }
    main.StartMailView(explorer->CurrentFolder(), selected(), *to, *cc);
  });
}

void MailsnapExplorer::mExplorer_SelectionChange() {
  if (mAppLog != nullptr) mAppLog->Out(mTraceInfo, "Selection changed");
  RefreshSelection();
}

void MailsnapExplorer::mExplorer_FolderSwitch() { RefreshSelection(); }

void MailsnapExplorer::mExplorer_Close() {
  GuardedSteps steps(mAppLog, mTraceInfo, "close error ");
  steps.Run([&] { Required(mMain).RemoveExplorer(this); });
}
