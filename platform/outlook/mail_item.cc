/*
 * Wraps a stored mail record: reads go through Enter or Guarded, and setters change the in-memory
 * record for a later save. Sending checks the mail and stamps the send time and sender. It then
 * writes an EML file to the profile's outbox, stores the record in Sent Items and logs it. Finally
 * it retires this object in favour of a fresh one queued as an ItemAdd. Replies are new IPM.Note
 * items created in Drafts.
 */
#include "platform/outlook/mail_item.h"

#include <cstdio>

#include "platform/locale/clock_dates.h"
#include "platform/outlook/attachments.h"
#include "platform/outlook/eml_writer.h"
#include "platform/outlook/error.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folder_store.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/recipients.h"
#include "platform/outlook/session.h"
#include "platform/win/system_root.h"

namespace platform::outlook {
namespace {

MailLogEntry Snapshot(MailLogEntry::Kind kind, const ItemRecord& r) {
  return {kind, r.recipients, r.subject, r.body, r.html_body, r.attachments, ""};
}

}  // namespace

std::string MailItem::EntryID() {
  Guarded("EntryID");
  // An unsaved mail, id 0, has an empty entry id.
  return record().id == 0 ? "" : ItemEntryId(record().id);
}

std::string MailItem::HTMLBody() {
  Enter("HTMLBody");
  return record().html_body;
}

void MailItem::SetHTMLBody(const std::string& html) { SetField(&ItemRecord::html_body, html, "HTMLBody"); }

std::shared_ptr<Recipients> MailItem::Recipients() {
  auto session = Enter("Recipients");
  return std::make_shared<platform::outlook::Recipients>(session,
                                                         std::static_pointer_cast<MailItem>(shared_from_this()));
}

std::shared_ptr<Attachments> MailItem::Attachments() {
  auto session = Enter("Attachments");
  return std::make_shared<platform::outlook::Attachments>(session,
                                                          std::static_pointer_cast<MailItem>(shared_from_this()));
}

platform::locale::Date MailItem::SentOn() {
  Enter("SentOn");
  return record().sent_on;
}

std::string MailItem::SenderName() {
  Enter("SenderName");
  return record().sender_name;
}

std::string MailItem::SenderEmailAddress() {
  Guarded("SenderEmailAddress");
  return record().sender_email;
}

void MailItem::SetSender(const std::string& name, const std::string& address) {
  Enter("SetSender");
  // Both fields are assigned directly on the record rather than through SetField.
  mutable_record().sender_name = name;
  mutable_record().sender_email = address;
}

void MailItem::SetSentOn(platform::locale::Date sent_on) { SetField(&ItemRecord::sent_on, sent_on, "SentOn"); }

void MailItem::Displayed() {
  // Locks the session without Enter, so a mail whose session is gone is simply not logged and
  // nothing is raised.
  auto session = session_ref().lock();
  if (session) session->mail_log().push_back(Snapshot(MailLogEntry::Kind::kDisplayed, record()));
}

void MailItem::Send() {
  auto session = Enter("Send");
  session->guard().Check(Kind(), "Send");
  Deliver(session);
}

// Unlike Send, skips the session guard check, though both enter as "Send".
void MailItem::SendAsUser() { Deliver(Enter("Send")); }

void MailItem::Deliver(const std::shared_ptr<Session>& session) {
  // Keeps this object alive through Forget and MarkGone below.
  auto self = shared_from_this();
  if (record().recipients.empty()) Raise(Kind(), "Send", "the mail has no recipient");
  auto sent_items = DefaultFolderId(session->db(), kFolderSentMail);
  if (!sent_items) Raise(Kind(), "Send", "the store has no Sent Items folder");
  // The move to Sent Items is entered before the mail goes out, so that a
  // refused store sends nothing; a send goes out whole or not at all.
  auto storing = Enter("Save");
  // The whole unsent record is kept so a failed EML write or store restores it exactly.
  const ItemRecord unsent = record();
  ItemRecord& r = mutable_record();
  r.sent_on = platform::locale::Now();
  r.sender_name = session->SenderName();
  r.sender_email = session->SenderAddress();
  MailLogEntry entry = Snapshot(MailLogEntry::Kind::kSent, r);
  try {
    entry.eml_path = WriteEml(platform::win::JoinPath(session->ProfileFolder(), "outbox"), r);
    r.folder_id = *sent_items;
    StoreEntered(storing, false);
  } catch (...) {
    // An EML path is set only once the file was written, so only a failure in storing removes it.
    if (!entry.eml_path.empty()) std::remove(entry.eml_path.c_str());
    mutable_record() = unsent;
    throw;
  }
  session->mail_log().push_back(entry);
  // The mail in Sent Items is a new object; this one is released.
  int64_t id = r.id;
  session->Forget(id);
  if (auto window = this->window(); window && window->state() != WindowState::kClosed) window->FinishClose();
  MarkGone("the mail has been sent");
  session->QueueItemAdd(*sent_items, session->ItemFor(id));
}

std::shared_ptr<MailItem> MailItem::Reply() { return MakeReply("Reply", false); }

std::shared_ptr<MailItem> MailItem::ReplyAll() { return MakeReply("ReplyAll", true); }

std::shared_ptr<MailItem> MailItem::MakeReply(const char* member, bool all) {
  auto session = Enter(member);
  auto drafts = DefaultFolderId(session->db(), kFolderDrafts);
  if (!drafts) Raise(Kind(), member, "the store has no Drafts folder");
  auto reply = std::dynamic_pointer_cast<MailItem>(NewItem(session, *drafts, "IPM.Note", nullptr));
  if (!reply) Raise(Kind(), member, "the new mail is no MailItem");
  ItemRecord& r = reply->mutable_record();
  r.subject = "RE: " + record().subject;
  // Uses the sender's address, else the name: sender_name "Ann" with no email gives a To recipient
  // Ann/Ann; with neither, no recipient is added.
  const std::string& address = record().sender_email.empty() ? record().sender_name : record().sender_email;
  if (!address.empty()) {
    r.recipients.push_back({1, record().sender_name.empty() ? address : record().sender_name, address});
  }
  if (all) {
    for (const RecipientRecord& recipient : record().recipients) {
      if (recipient.type == 1 || recipient.type == 2) r.recipients.push_back(recipient);
    }
  }
  return reply;
}

void MailItem::SetRecipientsOfType(int type,
                                   const std::vector<std::pair<std::string, std::string>>& names_and_addresses) {
  Enter(type == 1 ? "To" : "CC");
  auto& recipients = mutable_record().recipients;
  // Replaces only recipients of the given type; type 1 is reported as To, any other as CC.
  std::erase_if(recipients, [type](const RecipientRecord& r) { return r.type == type; });
  for (const auto& [name, address] : names_and_addresses) recipients.push_back({type, name, address});
  Changed(type == 1 ? "To" : "CC");
}

}  // namespace platform::outlook
