/*
 * Parses typed recipient text and keeps each mail's recipients as records inside the mail.
 * Recipients appends to and counts that list, and each Recipient is only an index into it, so it
 * reads and changes the record in place. Every call first enters the owning mail. Add and
 * Recipient.Address also pass the session's guard, which counts them and may refuse. A Recipient
 * whose index lies beyond the list raises rather than reading.
 */
#include "platform/outlook/recipients.h"

#include <optional>

#include "platform/outlook/error.h"
#include "platform/outlook/mail_item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

namespace {

// A quoted name's text from just past its opening quote: quoted pairs
// ("\"", "\\") stand for their second character. `end` is set past the
// closing quote; nullopt when there is none.
std::optional<std::string> UnquotedName(const std::string& text, size_t start, size_t* end) {
  std::string name;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] == '"') {
      *end = i + 1;
      return name;
    }
    // A backslash at the very end has nothing to quote and is kept as itself.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    name += text[i];
  }
  return std::nullopt;
}

}  // namespace

std::pair<std::string, std::string> ParseRecipientText(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  size_t after_name = 0;
  std::optional<std::string> quoted;
  if (first != std::string::npos && text[first] == '"') quoted = UnquotedName(text, first + 1, &after_name);
  // A quoted name may hold '<' itself: the address is looked for after it.
  size_t open = text.find('<', quoted ? after_name : 0);
  size_t close = text.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close < open) return {text, text};
  std::string name = text.substr(0, open);
  // Spaces are trimmed from both ends; a name of only spaces becomes empty.
  name.erase(name.find_last_not_of(' ') + 1);
  name.erase(0, name.find_first_not_of(' '));
  // The unquoted name replaces the trimmed text only when nothing but spaces lies between the
  // closing quote and '<': "\"Lee, Ann\" <a@x>" gives the name Lee, Ann without its quotes.
  if (quoted && text.find_first_not_of(' ', after_name) == open) name = *quoted;
  std::string address = text.substr(open + 1, close - open - 1);
  // An empty name falls back to the address: " <a@x>" gives a@x twice.
  return {name.empty() ? address : name, address};
}

std::shared_ptr<MailItem> Recipients::Owner(const char* member) const {
  return EnterOwner(mail_, *this, member);
}

int Recipients::Count() { return static_cast<int>(Owner("Count")->record().recipients.size()); }

std::shared_ptr<Recipient> Recipients::Item(int index) {
  auto mail = Owner("Item");
  CheckIndex(Kind(), index, mail->record().recipients.size());
  // Item numbers from 1 while the Recipient keeps the 0-based index, so Item(2) refers to the
  // second record.
  return std::make_shared<Recipient>(session_ref(), mail, index - 1);
}

std::shared_ptr<Recipient> Recipients::Add(const std::string& text) {
  auto mail = Owner("Add");
  // The guard is checked before parsing, so text that then raises for a missing address still
  // counts as a guarded call.
  session_ref().lock()->guard().Check(Kind(), "Add");
  auto [name, address] = ParseRecipientText(text);
  if (address.empty()) Raise(Kind(), "Add", "a recipient needs an address");
  // Add always makes a To recipient (type 1).
  mail->mutable_record().recipients.push_back({1, name, address});
  return std::make_shared<Recipient>(session_ref(), mail, static_cast<int>(mail->record().recipients.size()) - 1);
}

std::shared_ptr<Recipient> Recipients::AddResolved(const std::string& name, const std::string& address, int type) {
  auto mail = Owner("AddResolved");
  // Neither the guard nor the type is checked: the type is stored as given.
  mail->mutable_record().recipients.push_back({type, name, address});
  return std::make_shared<Recipient>(session_ref(), mail, static_cast<int>(mail->record().recipients.size()) - 1);
}

RecipientRecord& Recipient::Find(const char* member) const {
  auto mail = EnterOwner(mail_, *this, member);
  auto& recipients = mail->mutable_record().recipients;
  // Only a list that has shrunk is caught here; the index stays bound to a position, not to a
  // particular recipient.
  if (index_ >= static_cast<int>(recipients.size())) Raise(Kind(), member, "the recipient no longer exists");
  return recipients[index_];
}

int Recipient::Type() { return Find("Type").type; }

void Recipient::SetType(int type) {
  if (type < 1 || type > 3) Raise(Kind(), "Type", "the type must be 1 (To), 2 (Cc) or 3 (Bcc)");
  Find("Type").type = type;
}

std::string Recipient::Name() { return Find("Name").name; }

std::string Recipient::Address() {
  RecipientRecord& r = Find("Address");
  // The record is found first, so a vanished recipient raises before the guard counts the call.
  session_ref().lock()->guard().Check(Kind(), "Address");
  return r.address;
}

}  // namespace platform::outlook
