// The recipients of a mail, in order. Add(text) makes a To recipient from
// what the user typed: "Name <address>" gives the name and the address, a
// bare address is both; it is guarded, as is Recipient.Address.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/outlook/item_record.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class MailItem;
class Recipient;

// A recipient as typed, as the name and the address: "Ann Lee
// <ann@example.com>" (the name may be quoted), or a bare address (SMTP or
// directory), which is both.
std::pair<std::string, std::string> ParseRecipientText(const std::string& text);

class Recipients : public SessionObject {
 public:
  Recipients(std::weak_ptr<Session> session, std::shared_ptr<MailItem> mail)
      : SessionObject(std::move(session), "Recipients"), mail_(std::move(mail)) {}

  int Count();
  std::shared_ptr<Recipient> Item(int index);  // from 1
  std::shared_ptr<Recipient> Add(const std::string& text);
  // Harness: a resolved recipient of any type (1 To, 2 Cc, 3 Bcc), unguarded.
  std::shared_ptr<Recipient> AddResolved(const std::string& name, const std::string& address, int type);

 private:
  std::shared_ptr<MailItem> Owner(const char* member) const;
  std::shared_ptr<MailItem> mail_;
};

class Recipient : public SessionObject {
 public:
  Recipient(std::weak_ptr<Session> session, std::shared_ptr<MailItem> mail, int index)
      : SessionObject(std::move(session), "Recipient"), mail_(std::move(mail)), index_(index) {}

  int Type();
  void SetType(int type);
  std::string Name();
  std::string Address();  // guarded

 private:
  RecipientRecord& Find(const char* member) const;
  std::shared_ptr<MailItem> mail_;
  int index_;  // from 0
};

}  // namespace platform::outlook
