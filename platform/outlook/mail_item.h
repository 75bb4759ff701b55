// A mail. CreateItem(0) gives a new unsent one; received mails are placed by
// the harness. Send is guarded, needs a recipient, writes an .eml file into
// the profile's outbox folder, moves the mail to Sent Items and releases this
// object: later calls raise. SentOn of an unsent mail lies in 4501.
#pragma once

#include "platform/locale/automation_date.h"
#include "platform/outlook/item.h"

namespace platform::outlook {

class Attachments;
class Recipients;

class MailItem : public Item {
 public:
  MailItem(std::weak_ptr<Session> session, ItemRecord record, std::shared_ptr<const FormDefinition> form)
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

  // Harness: a received mail's sender and sending time.
  void SetSender(const std::string& name, const std::string& address);
  void SetSentOn(platform::locale::Date sent_on);

 protected:
  void Displayed() override;
};

}  // namespace platform::outlook
