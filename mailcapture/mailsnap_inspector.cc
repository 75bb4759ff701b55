#include "mailcapture/mailsnap_inspector.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/open_windows.h"
#include "addin-shared/step_error.h"
#include "mailcapture/host_entry.h"
#include "mailcapture/mailsnap_main.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"

namespace outlook = platform::outlook;

namespace {

constexpr char kRevision[] = "mailsnap_inspector.cc 1.2.5";

}  // namespace

MailsnapInspector::MailsnapInspector(HostCalls& calls) : calls_(calls) {}

void MailsnapInspector::Initialize(LogSink* applog, MailsnapMain* main,
                                   std::shared_ptr<outlook::Inspector> inspector) {
  mTraceInfo = "MailsnapInspector";
  mAppLog = applog;
  GuardedSteps steps(mAppLog, mTraceInfo, "Initialize error ", " & ", mErrorText);
  steps.Trace(std::string("Init inspector ") + kRevision);
  mErrorText = "none";
  mMain = main;
  steps.Run([&] {
    mInspector = std::move(inspector);
    Required(mInspector.get());
    activate_ = mInspector->OnActivate.Subscribe([this] {
      EnterFromHost(calls_, [this] { mInspector_Activate(); });
    });
    close_ = mInspector->OnClose.Subscribe([this] { EnterFromHost(calls_, [this] { mInspector_Close(); }); });
  });
  // The mail is what tells of the window's later changes: a failed read of
  // it is tried once more, lest one failed call leave them all unrecorded.
  // An item that is not a mail leaves the mail unset.
  std::shared_ptr<outlook::MailItem> mail;
  if (!ReadAgainOnFailure(steps, [&] { mail = outlook::AsMailItem(Required(mInspector.get()).CurrentItem()); })) {
    return;
  }
  steps.Run([&] {
    if (!mail) throw step_error::TypeMismatch();
    mMailItem = std::move(mail);
    write_ = mMailItem->OnWrite.Subscribe([this](bool& cancel) {
      EnterFromHost(calls_, [&] { mMailItem_Write(cancel); });
    });
    property_change_ = mMailItem->OnPropertyChange.Subscribe([this](const std::string& name) {
      EnterFromHost(calls_, [&] { mMailItem_PropertyChange(name); });
    });
  });
}

void MailsnapInspector::Terminate() {
  if (mAppLog != nullptr) mAppLog->Out(mTraceInfo, "term inspector");
  Drop();
  mInspector.reset();
  mMain = nullptr;
  mAppLog = nullptr;
  mErrorText.clear();
  mMailItem.reset();
}

void MailsnapInspector::Drop() {
  activate_.Reset();
  close_.Reset();
  write_.Reset();
  property_change_.Reset();
}

bool MailsnapInspector::BuildAddressLists() {
  GuardedSteps steps(mAppLog, mTraceInfo, "BuildAddressLIsts error ");
  // A list that has become empty keeps its last non-empty text; one that
  // could not be read whole leaves the kept text as it was.
  auto refresh = [&](int type, std::string& kept) {
    std::optional<std::string> list;
    steps.Run([&] { list = Required(mMain).BuildRecipList(type, mMailItem); });
    if (list && !list->empty()) kept = std::move(*list);
    return list.has_value();
  };
  const bool to_read = refresh(MailsnapMain::kRecipientsTo, to_list_);
  const bool cc_read = refresh(MailsnapMain::kRecipientsCc, cc_list_);
  return to_read && cc_read;
}

void MailsnapInspector::RecordMail(const std::string& first_line, const char* failure_text) {
  GuardedSteps steps(mAppLog, mTraceInfo, failure_text);
  steps.Trace(first_line);
  if (!steps.Test([&] { return outlook::AsMailItem(Required(mInspector.get()).CurrentItem()) != nullptr; })) return;
  // The kept lists may no longer be the mail's: without a fresh read of
  // both, the mail is not recorded this time.
  if (!BuildAddressLists()) {
    steps.Trace(MailsnapMain::kRecipientsUnread);
    return;
  }
  // The mail and its folder are read once more when a read fails; a Parent
  // that is not a folder, or a read that fails twice, leaves the mail
  // unrecorded.
  std::shared_ptr<outlook::MailItem> mail;
  std::shared_ptr<outlook::MAPIFolder> folder;
  if (!ReadAgainOnFailure(steps, [&] {
        mail = outlook::AsMailItem(Required(mInspector.get()).CurrentItem());
        if (!mail) throw step_error::TypeMismatch();
        folder = mail->Parent();
      })) {
    return;
  }
  steps.Run([&] { Required(mMain).StartMailView(folder, mail, to_list_, cc_list_); });
}

void MailsnapInspector::mInspector_Activate() { RecordMail("Inspector activated", "Activate error "); }

// The save goes ahead: the cancel flag is left alone.
void MailsnapInspector::mMailItem_Write(bool& /*cancel*/) { RecordMail("Item write", "MailItem write error "); }

// Every property counts: there is no filter on the name.
void MailsnapInspector::mMailItem_PropertyChange(const std::string& name) {
  RecordMail("Item propchg: " + name, "MailItem propchg error ");
}

void MailsnapInspector::mInspector_Close() {
  GuardedSteps steps(mAppLog, mTraceInfo, "Insp Close error ");
  steps.Trace("Inspector closed");
  steps.Run([&] { Required(mMain).RemoveInspector(this); });
}
