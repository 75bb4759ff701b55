// A mail. CreateItem(0) gives a new unsent one, as do Reply and ReplyAll;
// received mails are placed by the harness. Send is guarded, needs a
// recipient, writes an .eml file into the profile's outbox folder, moves the
// mail to Sent Items, closes its window and releases this object: later calls
// raise. SentOn of an unsent mail lies in 4501.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/locale/automation_date.h"
#include "platform/outlook/item.h"

namespace platform::outlook {

class Attachments;
class Recipients;

class MailItem : public Item {
 public:
  MailItem(std::weak_ptr<Session> session, ItemRecord&& record, std::shared_ptr<const FormDefinition> form)
      : Item(std::move(session), "MailItem", std::move(record), std::move(form)) {}

  // Guarded.
  std::string EntryID() override;
  std::string HTMLBody();
  void SetHTMLBody(const std::string& html);
  std::shared_ptr<platform::outlook::Recipients> Recipients();
  std::shared_ptr<platform::outlook::Attachments> Attachments();
  platform::locale::Date SentOn();
  std::string SenderName();
  // Guarded.
  std::string SenderEmailAddress();
  // Guarded; raises without a recipient.
  void Send();
  // New unsent mails in Drafts: subject "RE: " + this subject, To the
  // sender; ReplyAll adds this mail's To and Cc recipients.
  std::shared_ptr<MailItem> Reply();
  std::shared_ptr<MailItem> ReplyAll();

  // Harness: a received mail's sender and sending time.
  void SetSender(const std::string& name, const std::string& address);
  void SetSentOn(platform::locale::Date sent_on);
  // Harness: the user's send from the mail's window, which the guard (there
  // for calls from programs) does not refuse.
  void SendAsUser();
  // Harness: the user retypes the To (1) or Cc (2) line; PropertyChange
  // then names "To" or "CC".
  void SetRecipientsOfType(int type, const std::vector<std::pair<std::string, std::string>>& names_and_addresses);

 protected:
  void Displayed() override;

 private:
  void Deliver(const std::shared_ptr<Session>& session);
  std::shared_ptr<MailItem> MakeReply(const char* member, bool all);
};

}  // namespace platform::outlook
