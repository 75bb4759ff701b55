// Writing mail as the user does: a new mail or a reply opens in its own
// window, typing changes the mail's fields, and the user's send closes the
// window.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/mail_typing.h"
#include "platform/host/script_values.h"
#include "platform/host/session_lookup.h"
#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/recipients.h"
#include "platform/outlook/session.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

// Turns a list text into (name, address) pairs, one for each entry SplitList yields, in the
// written order.
std::vector<std::pair<std::string, std::string>> ReadAddressList(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> list;
  for (const auto& entry : SplitList(text)) list.push_back(outlook::ParseRecipientText(entry));
  return list;
}

void MailNew(HostSession& host, const ScriptCommand& command) {
  auto mail = outlook::AsMailItem(host.app().CreateItem(outlook::kOlMailItem));
  if (auto subject = command.Option("subject")) mail->SetSubject(*subject);
  // Type 1 is To and type 2 is Cc. TypeIntoMail uses the same numbers, and the outbox listing
  // prints them as "to" and "cc". A missing option reads as an empty list.
  const std::pair<const char*, int> kinds[] = {{"to", 1}, {"cc", 2}};
  for (const auto& [option, type] : kinds) {
    for (const auto& [name, address] : ReadAddressList(command.Option(option).value_or(""))) {
      mail->Recipients()->AddResolved(name, address, type);
    }
  }
  mail->Display();
}

// args[0] names the mail in the folder CommandFolder picks, with the inbox as the fallback passed
// in. An optional second argument must be exactly "all" to reply to all, and any other word
// throws.
void MailReply(HostSession& host, const ScriptCommand& command) {
  bool all = false;
  if (command.args.size() == 2) {
    if (command.args[1] != "all") throw std::invalid_argument("\"" + command.args[1] + "\" is not all");
    all = true;
  }
  auto mail = outlook::AsMailItem(FindItem(CommandFolder(host, command, outlook::kFolderInbox), command.args[0]));
  // AsMailItem gives no mail for an item of another kind, so naming an appointment is refused
  // here.
  if (!mail) throw std::invalid_argument("\"" + command.args[0] + "\" is not a mail");
  (all ? mail->ReplyAll() : mail->Reply())->Display();
}

void InspectorSend(HostSession& host, const ScriptCommand& command) {
  // With no argument, an empty name is passed to FindInspector.
  auto inspector = FindInspector(host, command.args.empty() ? std::string() : command.args[0]);
  auto mail = outlook::AsMailItem(inspector->CurrentItem());
  if (!mail) throw std::invalid_argument("the item window shows no mail");
  mail->SendAsUser();
}

}  // namespace

bool TypeIntoMail(outlook::Inspector& inspector, const std::string& field, const std::string& text) {
  // Field names match case-sensitively. An unknown field is refused before the window's item is
  // read, so it changes nothing even on a mail.
  if (field != "Subject" && field != "To" && field != "Cc" && field != "Body") return false;
  auto mail = outlook::AsMailItem(inspector.CurrentItem());
  if (!mail) return false;
  if (field == "Subject") {
    mail->SetSubject(text);
  } else if (field == "Body") {
    mail->SetBody(text);
  } else {
    // To and Cc both come here. The list text is parsed the same way as MailNew's options.
    mail->SetRecipientsOfType(field == "To" ? 1 : 2, ReadAddressList(text));
  }
  return true;
}

// Built once on first call, and read by the Interpreter's constructor to fill its handler array.
const std::vector<HandlerBinding>& MailHandlers() {
  using enum CommandId;
  static const std::vector<HandlerBinding> table = {
      {kMailNew, MailNew},
      {kMailReply, MailReply},
      {kInspectorSend, InspectorSend},
  };
  return table;
}

}  // namespace platform::host
