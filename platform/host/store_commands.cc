// Fixtures in the store: delivered mail, appointments, item and user
// properties, deleted items, folders and further stores. Fixtures are
// stored as they would arrive (no Write event); `item set` is the user's
// edit and saves as the user does.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/host/session_lookup.h"
#include "platform/locale/clock_dates.h"
#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/recipients.h"
#include "platform/outlook/recurrence_pattern.h"
#include "platform/outlook/session.h"
#include "platform/outlook/user_properties.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;
using platform::locale::Date;

// Adds an IPM.Note to the folder= folder, else the default inbox. If the item added there is not a
// mail item, it throws, naming the folder. It fills in subject, body, HTML body, recipients,
// sender and sent time, then calls Store.
void MailDeliver(HostSession& host, const ScriptCommand& command) {
  auto folder = CommandFolder(host, command, outlook::kFolderInbox);
  auto mail = outlook::AsMailItem(folder->Items()->Add("IPM.Note"));
  if (!mail) throw std::invalid_argument("the folder " + folder->Name() + " holds no mail");
  mail->SetSubject(command.Option("subject").value_or(""));
  if (auto body = command.Option("body")) mail->SetBody(*body);
  if (auto html = command.Option("html")) mail->SetHTMLBody(*html);
  // Each entry of an option's list becomes one resolved recipient, typed 1 for to=, 2 for cc= and
  // 3 for bcc=. For example, "to=A <a@x>, B" gives two type-1 recipients.
  const std::pair<const char*, int> kinds[] = {{"to", 1}, {"cc", 2}, {"bcc", 3}};
  for (const auto& [option, type] : kinds) {
    for (const auto& entry : SplitList(command.Option(option).value_or(""))) {
      auto [name, address] = outlook::ParseRecipientText(entry);
      mail->Recipients()->AddResolved(name, address, type);
    }
  }
  // from= supplies the address and, unless from-name= overrides it, the display name. from-name=
  // alone sets a sender with an empty address.
  if (auto from = command.Option("from")) {
    auto [name, address] = outlook::ParseRecipientText(*from);
    mail->SetSender(command.Option("from-name").value_or(name), address);
  } else if (auto from_name = command.Option("from-name")) {
    mail->SetSender(*from_name, "");
  }
  // A new mail is unsent until told otherwise; delivered mail was sent now.
  std::string sent = command.Option("sent").value_or("");
  // An absent or empty sent= stamps the current time. "never" leaves SentOn untouched, so the mail
  // stays unsent. Any other text is read as a date.
  if (sent.empty()) {
    mail->SetSentOn(platform::locale::Now());
  } else if (sent != "never") {
    mail->SetSentOn(ReadDate(sent));
  }
  mail->Store();
}

// The lookup is exact and case-sensitive, so "Weekly" throws just like an unknown word.
int RecurrenceType(const std::string& name) {
  static const std::map<std::string, int> kTypes = {{"daily", 0},  {"weekly", 1}, {"monthly", 2},
                                                    {"monthnth", 3}, {"yearly", 5}, {"yearnth", 6}};
  auto found = kTypes.find(name);
  if (found == kTypes.end()) {
    throw std::invalid_argument("\"" + name + "\" is not daily, weekly, monthly, monthnth, yearly or yearnth");
  }
  return found->second;
}

// Without recurs=, any pattern option is rejected rather than silently dropped. With it, the type
// is set first, then only the options that were given. The pattern start defaults to the
// appointment's Start, so SetStart must already have run; AppointmentAdd calls this after setting
// start, end and duration.
void SetRecurrence(const std::shared_ptr<outlook::AppointmentItem>& appointment, const ScriptCommand& command) {
  static const char* const kPatternOptions[] = {"interval", "days", "dayofmonth", "month", "instance", "from",
                                                "until"};
  auto recurs = command.Option("recurs");
  if (!recurs) {
    for (const char* option : kPatternOptions) {
      if (command.Option(option)) throw std::invalid_argument(std::string(option) + "= needs recurs=");
    }
    return;
  }
  auto pattern = appointment->GetRecurrencePattern();
  pattern->SetRecurrenceType(RecurrenceType(*recurs));
  if (auto v = command.Option("interval")) pattern->SetInterval(ReadNumber(*v, 1, 999));
  if (auto v = command.Option("days")) pattern->SetDayOfWeekMask(ReadDayMask(*v));
  if (auto v = command.Option("dayofmonth")) pattern->SetDayOfMonth(ReadNumber(*v, 1, 31));
  if (auto v = command.Option("month")) pattern->SetMonthOfYear(ReadNumber(*v, 1, 12));
  if (auto v = command.Option("instance")) pattern->SetInstance(ReadNumber(*v, 1, 5));
  // Absent from=, the pattern starts where the appointment does.
  pattern->SetPatternStartDate(command.Option("from") ? ReadDate(*command.Option("from")) : appointment->Start());
  if (auto v = command.Option("until")) pattern->SetPatternEndDate(ReadDate(*v));
  appointment->SetIsRecurring(true);
}

// start= is required, and end= and duration= are mutually exclusive; both checks run before
// anything is added. The class goes to Add (empty when not given), and it is also written onto the
// record when given.
void AppointmentAdd(HostSession& host, const ScriptCommand& command) {
  auto start = command.Option("start");
  if (!start) throw std::invalid_argument("start= is needed");
  if (command.Option("end") && command.Option("duration")) throw std::invalid_argument("give end= or duration=");
  auto folder = CommandFolder(host, command, outlook::kFolderCalendar);
  auto item = folder->Items()->Add(command.Option("class").value_or(""));
  auto appointment = outlook::AsAppointmentItem(item);
  if (!appointment) throw std::invalid_argument("the folder " + folder->Name() + " holds no appointments");
  // A fixture may carry a class whose form is not published, as items
  // made by an earlier installation do.
  if (auto cls = command.Option("class")) item->mutable_record().message_class = *cls;
  appointment->SetSubject(command.Option("subject").value_or(""));
  appointment->SetStart(ReadDate(*start));
  if (auto end = command.Option("end")) appointment->SetEnd(ReadDate(*end));
  // duration= is in minutes, limited to ±1000000.
  if (auto minutes = command.Option("duration")) appointment->SetDuration(ReadNumber(*minutes, -1000000, 1000000));
  if (auto v = command.Option("allday")) appointment->SetAllDayEvent(ReadSwitch(*v));
  if (auto v = command.Option("sound")) appointment->SetReminderPlaySound(ReadSwitch(*v));
  if (auto v = command.Option("body")) appointment->SetBody(*v);
  if (auto v = command.Option("categories")) appointment->SetCategories(*v);
  SetRecurrence(appointment, command);
  appointment->Store();
}

std::string Lower(std::string text) {
  // Lower-cases ASCII letters only; the unsigned char parameter keeps std::tolower away from
  // negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

using Setter = std::function<void(const std::shared_ptr<outlook::Item>&, const std::string&)>;

// Used by the appointment-only setters, so setting start on a mail item throws instead of being
// ignored.
std::shared_ptr<outlook::AppointmentItem> Appointment(const std::shared_ptr<outlook::Item>& item) {
  auto appointment = outlook::AsAppointmentItem(item);
  if (!appointment) throw std::invalid_argument("the item is not an appointment");
  return appointment;
}

// The item's own properties that a script may set, by lower-case name.
const std::map<std::string, Setter>& ItemSetters() {
  using Item = std::shared_ptr<outlook::Item>;
  // Keys are lower-case and are matched against Lower(property), so "Subject" and "SUBJECT" reach
  // the same setter. The map is built once, on the first call.
  static const std::map<std::string, Setter> setters = {
      {"subject", [](const Item& i, const std::string& v) { i->SetSubject(v); }},
      {"body", [](const Item& i, const std::string& v) { i->SetBody(v); }},
      {"start", [](const Item& i, const std::string& v) { Appointment(i)->SetStart(ReadDate(v)); }},
      {"end", [](const Item& i, const std::string& v) { Appointment(i)->SetEnd(ReadDate(v)); }},
      {"duration",
       [](const Item& i, const std::string& v) { Appointment(i)->SetDuration(ReadNumber(v, -1000000, 1000000)); }},
      {"alldayevent", [](const Item& i, const std::string& v) { Appointment(i)->SetAllDayEvent(ReadSwitch(v)); }},
      {"reminderset", [](const Item& i, const std::string& v) { Appointment(i)->SetReminderSet(ReadSwitch(v)); }},
      {"reminderplaysound",
       [](const Item& i, const std::string& v) { Appointment(i)->SetReminderPlaySound(ReadSwitch(v)); }},
      {"mileage", [](const Item& i, const std::string& v) { Appointment(i)->SetMileage(v); }},
      {"billinginformation", [](const Item& i, const std::string& v) { Appointment(i)->SetBillingInformation(v); }},
      {"categories", [](const Item& i, const std::string& v) { Appointment(i)->SetCategories(v); }},
      {"companies", [](const Item& i, const std::string& v) { Appointment(i)->SetCompanies(v); }},
  };
  return setters;
}

// Maps the type= word to an object-model property type; only these three words are accepted.
int UserPropertyType(const std::string& name) {
  if (name == "text") return outlook::kOlText;
  if (name == "date") return outlook::kOlDateTime;
  if (name == "yesno") return outlook::kOlYesNo;
  throw std::invalid_argument("type \"" + name + "\" is not text, date or yesno");
}

void SetUserProperty(const std::shared_ptr<outlook::Item>& item, const std::string& name, const std::string& value,
                     const ScriptCommand& command) {
  // An existing user property keeps its type, and type= is consulted only when the property is
  // created. If "Due" already exists as a date, type=text is ignored and the value is still read
  // as a date.
  auto property = item->UserProperties()->Item(name);
  if (!property) property = item->UserProperties()->Add(name, UserPropertyType(command.Option("type").value_or("text")));
  // The value is parsed according to the property's type: a date, a switch, or else plain text for
  // any other type.
  switch (property->Type()) {
    case outlook::kOlDateTime:
      property->SetValue(ReadDate(value));
      break;
    case outlook::kOlYesNo:
      property->SetValue(ReadSwitch(value));
      break;
    default:
      property->SetValue(value);
  }
}

// Finds the first item with the subject in args[0], in the folder= folder or the active explorer's
// folder. "item set X Subject Hi" calls SetSubject. "item set X Subject Hi type=text" instead
// writes a user property named "Subject". Save runs after either path.
void ItemSet(HostSession& host, const ScriptCommand& command) {
  auto item = FindItem(CommandFolder(host, command), command.args[0]);
  const std::string& property = command.args[1];
  const std::string& value = command.args[2];
  auto setter = ItemSetters().find(Lower(property));
  // A type names a user property, also one called as a field of the item.
  if (setter != ItemSetters().end() && !command.Option("type")) {
    setter->second(item, value);
  } else {
    SetUserProperty(item, property, value, command);
  }
  item->Save();
}

void ItemDelete(HostSession& host, const ScriptCommand& command) {
  // Only the first item with that subject is deleted.
  FindItem(CommandFolder(host, command), command.args[0])->Delete();
}

void FolderAdd(HostSession& host, const ScriptCommand& command) {
  const std::string& path = command.args[0];
  // Splits at the last backslash. With no backslash, the new folder goes under the first top
  // folder and takes the whole text as its name. "\\Personal Folders\Calendar\Old" finds the
  // parent "\\Personal Folders\Calendar" by full path and names the new folder "Old".
  size_t cut = path.rfind('\\');
  auto parent = cut == std::string::npos ? host.ns().Folders()->Item(1) : FindFolder(host, path.substr(0, cut));
  // -1 is passed when no kind word is given. Otherwise the kind word maps to the default-folder
  // number of that kind.
  int kind = -1;  // the parent's kind
  if (command.args.size() > 1) {
    static const std::map<std::string, int> kKinds = {
        {"mail", outlook::kFolderInbox}, {"calendar", outlook::kFolderCalendar}, {"journal", outlook::kFolderJournal}};
    auto found = kKinds.find(command.args[1]);
    if (found == kKinds.end()) throw std::invalid_argument("\"" + command.args[1] + "\" is not mail, calendar or journal");
    kind = found->second;
  }
  parent->Folders()->Add(cut == std::string::npos ? path : path.substr(cut + 1), kind);
}

void FolderRename(HostSession& host, const ScriptCommand& command) {
  FindFolder(host, command.args[0])->SetName(command.args[1]);
}

void FolderMove(HostSession& host, const ScriptCommand& command) {
  // The first folder is moved into the second; both are found by name or path, as FindFolder
  // allows.
  FindFolder(host, command.args[0])->MoveTo(FindFolder(host, command.args[1]));
}

void StoreAdd(HostSession& host, const ScriptCommand& command) { host.ns().AddStore(command.args[0]); }

void StoreReadable(HostSession& host, const ScriptCommand& command) {
  // The store is picked by name among the namespace's top folders, and the switch text is read by
  // ReadSwitch.
  host.ns().SetStoreReadable(host.ns().Folders()->Item(command.args[0]), ReadSwitch(command.args[1]));
}

}  // namespace

const std::vector<HandlerBinding>& StoreHandlers() {
  using enum CommandId;
  // Built once on first use; binds each store command id to its handler.
  static const std::vector<HandlerBinding> table = {
      {kMailDeliver, MailDeliver},   {kAppointmentAdd, AppointmentAdd}, {kItemSet, ItemSet},
      {kItemDelete, ItemDelete},     {kFolderAdd, FolderAdd},           {kFolderRename, FolderRename},
      {kFolderMove, FolderMove},     {kStoreAdd, StoreAdd},             {kStoreReadable, StoreReadable},
  };
  return table;
}

}  // namespace platform::host
