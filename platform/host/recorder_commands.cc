// What the session has done, printed: a folder as a table, and the mails
// shown and sent. These read the items' data directly, so that looking does
// not count as a call (injected failures and the guard count calls).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/session_lookup.h"
#include "platform/host/text_table.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item.h"
#include "platform/outlook/items.h"
#include "platform/outlook/timed_item.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

std::string ValueText(const outlook::UserPropertyRecord& property) {
  const outlook::Variant& v = property.value;
  if (auto* text = std::get_if<std::string>(&v)) return OneLine(*text);
  if (auto* flag = std::get_if<bool>(&v)) return *flag ? "True" : "False";
  if (auto* number = std::get_if<double>(&v)) {
    return property.type == outlook::kOlDateTime ? DateText(*number) : std::to_string(*number);
  }
  return "";
}

void Dump(HostSession& host, const ScriptCommand& command) {
  auto items = FindFolder(host, command.args[0])->Items();
  std::vector<std::string> header = {"subject", "start", "end", "duration"};
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> ticks;
  for (int i = 1, count = items->Count(); i <= count; ++i) {
    auto item = items->Item(i);
    const outlook::ItemRecord& r = item->record();
    std::vector<std::string> row = {OneLine(r.subject), "", "", ""};
    if (std::dynamic_pointer_cast<outlook::TimedItem>(item)) {
      row[1] = DateText(r.start);
      row[2] = DateText(r.end);
      row[3] = std::to_string(platform::locale::ToMinutes(r.end) - platform::locale::ToMinutes(r.start));
    }
    row.resize(header.size());
    for (const auto& property : r.user_properties) {
      auto column = std::find(header.begin() + 4, header.end(), property.name);
      if (column == header.end()) {
        header.push_back(property.name);
        column = header.end() - 1;
        row.resize(header.size());
      }
      row[column - header.begin()] = ValueText(property);
    }
    rows.push_back(std::move(row));
    ticks.push_back(std::dynamic_pointer_cast<outlook::AppointmentItem>(item) && r.reminder_play_sound);
  }
  // The list view's tick, as a last column once any item carries one.
  if (std::any_of(ticks.begin(), ticks.end(), [](bool t) { return t; })) {
    header.push_back("ReminderPlaySound");
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i].resize(header.size());
      rows[i].back() = ticks[i] ? "True" : "";
    }
  }
  for (auto& row : rows) row.resize(header.size());
  WriteTable(host.out(), header, rows);
}

std::string Recipients(const std::vector<outlook::RecipientRecord>& recipients) {
  static const char* const kTypes[] = {"", "to", "cc", "bcc"};
  std::string out;
  for (const auto& r : recipients) {
    const char* type = r.type >= 1 && r.type <= 3 ? kTypes[r.type] : "?";
    out += (out.empty() ? "" : "; ") + std::string(type) + " " + OneLine(r.address);
    if (r.name != r.address) out += " (" + OneLine(r.name) + ")";
  }
  return out;
}

void Outbox(HostSession& host, const ScriptCommand&) {
  std::ostream& out = host.out();
  for (const auto& mail : host.app().MailLog()) {
    out << (mail.kind == outlook::MailLogEntry::Kind::kSent ? "sent" : "displayed") << " \"" << OneLine(mail.subject)
        << "\"\n  recipients: " << Recipients(mail.recipients) << '\n';
    for (const auto& a : mail.attachments) out << "  attachment: " << a.file_name << " (" << a.bytes.size() << " bytes)\n";
    if (!mail.body.empty()) out << "  body: " << OneLine(mail.body) << '\n';
    if (!mail.html_body.empty()) out << "  html: " << OneLine(mail.html_body) << '\n';
    if (!mail.eml_path.empty()) out << "  file: " << mail.eml_path << '\n';
  }
}

}  // namespace

const std::vector<HandlerBinding>& RecorderHandlers() {
  using enum CommandId;
  static const std::vector<HandlerBinding> table = {{kDump, Dump}, {kOutbox, Outbox}};
  return table;
}

}  // namespace platform::host
