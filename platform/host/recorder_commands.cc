// What the session has done, printed: a folder as a table, and the mails
// shown and sent (also written out as files). These read the items' data
// directly, so that looking does not count as a call (injected failures and
// the guard count calls).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_error.h"
#include "platform/host/script_values.h"
#include "platform/host/session_lookup.h"
#include "platform/host/text_table.h"
#include "platform/outlook/application.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/item.h"
#include "platform/outlook/items.h"
#include "platform/outlook/timed_item.h"
#include "platform/win/system_root.h"
#include "platform/win/win32_kernel.h"
#include "platform/win/writable_file.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

// Strings print on one line and booleans as True or False. Dates go through DateText. Doubles use
// std::to_string with six decimals, e.g. 2.5 becomes "2.500000". Any other type prints as empty.
std::string ValueText(const outlook::UserPropertyRecord& property) {
  const outlook::Variant& v = property.value;
  if (auto* text = std::get_if<std::string>(&v)) return OneLine(*text);
  if (auto* flag = std::get_if<bool>(&v)) return *flag ? "True" : "False";
  if (auto* date = std::get_if<outlook::VariantDate>(&v)) return DateText(date->serial);
  if (auto* number = std::get_if<double>(&v)) return std::to_string(*number);
  return "";
}

// Prints the folder as four fixed columns, then one column per user property name in the order
// first met across items, then a tick column if any item has a tick.
void Dump(HostSession& host, const ScriptCommand& command) {
  auto items = FindFolder(host, command.args[0])->Items();
  std::vector<std::string> header = {"subject", "start", "end", "duration"};
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> ticks;
  // Items are indexed from 1 to Count inclusive.
  for (int i = 1, count = items->Count(); i <= count; ++i) {
    auto item = items->Item(i);
    const outlook::ItemRecord& r = item->record();
    std::vector<std::string> row = {OneLine(r.subject), "", "", ""};
    // Only timed items get start, end and duration. Duration is the difference in minutes, e.g.
    // 9:00 to 10:30 gives 90.
    if (std::dynamic_pointer_cast<outlook::TimedItem>(item)) {
      row[1] = DateText(r.start);
      row[2] = DateText(r.end);
      row[3] = std::to_string(platform::locale::ToMinutes(r.end) - platform::locale::ToMinutes(r.start));
    }
    // Earlier items may already have added property columns, so the row is widened to the current
    // header first.
    row.resize(header.size());
    for (const auto& property : r.user_properties) {
      // The search skips the four fixed columns, so a property named "subject" gets its own column
      // instead of overwriting the subject.
      auto column = std::find(header.begin() + 4, header.end(), property.name);
      if (column == header.end()) {
        header.push_back(property.name);
        column = header.end() - 1;
        row.resize(header.size());
      }
      row[column - header.begin()] = ValueText(property);
    }
    rows.push_back(std::move(row));
    // Ticks are kept aside because their column exists only if some item has one, and that is
    // known after the loop.
    ticks.push_back(std::dynamic_pointer_cast<outlook::AppointmentItem>(item) && r.reminder_play_sound);
  }
  // The list view's tick, as a last column once any item carries one.
  if (std::any_of(ticks.begin(), ticks.end(), [](bool t) { return t; })) {
    header.push_back("ReminderPlaySound");
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i].resize(header.size());
      // After the resize, back() is the new tick column.
      rows[i].back() = ticks[i] ? "True" : "";
    }
  }
  // A row built before a later item added a property column is padded with empties to the header's
  // width.
  for (auto& row : rows) row.resize(header.size());
  WriteTable(host.out(), header, rows);
}

std::string Recipients(const std::vector<outlook::RecipientRecord>& recipients) {
  static const char* const kTypes[] = {"", "to", "cc", "bcc"};
  std::string out;
  for (const auto& r : recipients) {
    // A type outside 1 to 3 prints as "?". The name is added only when it differs from the
    // address.
    const char* type = r.type >= 1 && r.type <= 3 ? kTypes[r.type] : "?";
    out += (out.empty() ? "" : "; ") + std::string(type) + " " + OneLine(r.address);
    if (r.name != r.address) out += " (" + OneLine(r.name) + ")";
  }
  return out;
}

void Outbox(HostSession& host, const ScriptCommand&) {
  std::ostream& out = host.out();
  // Mails appear in log order, and the body, html and file lines appear only when non-empty.
  for (const auto& mail : host.app().MailLog()) {
    out << (mail.kind == outlook::MailLogEntry::Kind::kSent ? "sent" : "displayed") << " \"" << OneLine(mail.subject)
        << "\"\n  recipients: " << Recipients(mail.recipients) << '\n';
    for (const auto& a : mail.attachments) out << "  attachment: " << a.file_name << " (" << a.bytes.size() << " bytes)\n";
    if (!mail.body.empty()) out << "  body: " << OneLine(mail.body) << '\n';
    if (!mail.html_body.empty()) out << "  html: " << OneLine(mail.html_body) << '\n';
    if (!mail.eml_path.empty()) out << "  file: " << mail.eml_path << '\n';
  }
}

// A mail's subject or an attachment's name as one file name: separators and
// control characters become "_", and a name of dots only is not used.
std::string FileNameFrom(std::string name, const std::string& fallback) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':') c = '_';
  }
  // An empty name also has no character other than '.', so it gets the fallback.
  if (name.find_first_not_of('.') == std::string::npos) return fallback;
  return name;
}

// Writes `bytes` as `folder`/`name`: into a new file beside it first, then one
// rename over whatever is there, so a reader never sees half a file.
// Returns the path.
std::string WriteWhole(int line, const std::string& folder, const std::string& name, std::string_view bytes) {
  const std::string target = platform::win::JoinPath(folder, name);
  platform::win::WritableFile partial;
  std::string why;
  // Saved on purpose by the user, so the file keeps the user's umask.
  if (!partial.CreateTemporary(folder, ".outbox-save-", platform::win::NewFileMode::kUserUmask, &why)) {
    throw ScriptError(line, "cannot write into " + folder + ": " + why);
  }
  const std::string partial_path = partial.Path();
  // A failed Close counts as a failed write.
  const bool written = partial.WriteAll(bytes) && partial.Close();
  // On any failure the temporary file is removed, so the folder never keeps a partial one.
  if (!written || !platform::win::ReplaceFile(partial_path, target, &why)) {
    ::unlink(partial_path.c_str());
    // A failed write names the target. A failed replace gives its own reason.
    throw ScriptError(line, "cannot write " + (written ? why : target));
  }
  return target;
}

void OutboxSave(HostSession& host, const ScriptCommand& command) {
  const auto& mails = host.app().MailLog();
  if (mails.empty()) throw ScriptError(command.line, "no mail was displayed or sent");
  const int count = static_cast<int>(mails.size());
  // A lone argument is the folder and the last mail is saved. With two, the first is k from 1 to
  // the count, e.g. "1 out" with three logged mails saves the first.
  const int k = command.args.size() == 2 ? ReadNumber(command.args[0], 1, count) : count;
  const std::string& folder = command.args.back();
  if (!platform::win::MakeDirectories(folder, 0755)) throw ScriptError(command.line, "cannot create " + folder);
  const outlook::MailLogEntry& mail = mails[static_cast<size_t>(k) - 1];
  // A subject of only dots, or an empty one, falls back to e.g. "mail 2".
  const std::string stem = FileNameFrom(mail.subject, "mail " + std::to_string(k));
  std::ostream& out = host.out();
  // An HTML body is saved instead of the text body, and the text body is not written then.
  if (!mail.html_body.empty()) {
    out << WriteWhole(command.line, folder, stem + ".html", mail.html_body) << '\n';
  } else {
    out << WriteWhole(command.line, folder, stem + ".txt", mail.body) << '\n';
  }
  for (size_t i = 0; i < mail.attachments.size(); ++i) {
    const auto& a = mail.attachments[i];
    const std::string_view bytes(reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
    // Attachments are written in order and the first failure throws, so earlier files stay. Two
    // attachments with the same name leave only the later one, since each replaces what is there.
    const std::string name = FileNameFrom(a.file_name, "attachment " + std::to_string(i + 1));
    out << WriteWhole(command.line, folder, name, bytes) << '\n';
  }
}

// Listing the calls is left to the session.
void Calls(HostSession& host, const ScriptCommand&) { host.ListCalls(); }

}  // namespace

// Built once, and read by the Interpreter's constructor like the other handler tables.
const std::vector<HandlerBinding>& RecorderHandlers() {
  using enum CommandId;
  static const std::vector<HandlerBinding> table = {
      {kDump, Dump}, {kOutbox, Outbox}, {kOutboxSave, OutboxSave}, {kCalls, Calls}};
  return table;
}

}  // namespace platform::host
