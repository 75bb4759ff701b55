/*
 * Builds item objects from stored records and carries the lifecycle every item kind shares:
 * entering members, saving, closing, displaying and deleting. MakeItem turns a record into an
 * object of the class its message class picks, and NewItem fills a fresh record first. Changes go
 * through mutable_record or SetField, which keep a pristine copy. StoreEntered compares the record
 * with that copy to write only the changed parts, then drops the copy. Display and Close work with
 * the Inspector and the session's Inspectors in a fixed order of events.
 */
#include "platform/outlook/item.h"

#include <strings.h>

#include "platform/locale/clock_dates.h"
#include "platform/outlook/appointment_item.h"
#include "platform/outlook/error.h"
#include "platform/outlook/explorers.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/form_description.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item_store.h"
#include "platform/outlook/journal_item.h"
#include "platform/outlook/mail_item.h"
#include "platform/outlook/session.h"
#include "platform/outlook/user_properties.h"

namespace platform::outlook {
namespace {

// Items the add-ins only pass over (contacts, tasks, meeting requests, notes).
class OtherItem : public Item {
 public:
  OtherItem(std::weak_ptr<Session> session, const char* kind, ItemRecord&& record,
            std::shared_ptr<const FormDefinition> form)
      : Item(std::move(session), kind, std::move(record), std::move(form)) {}
};

// Matches a class or any class under it, ignoring case. "ipm.note.Custom" matches "IPM.Note", but
// "IPM.Notes" does not, since the character after the base must be a dot.
bool IsOfClass(const std::string& message_class, const char* base) {
  size_t n = std::char_traits<char>::length(base);
  return message_class.size() >= n && strncasecmp(message_class.c_str(), base, n) == 0 &&
         (message_class.size() == n || message_class[n] == '.');
}

}  // namespace

std::shared_ptr<Item> MakeItem(const std::shared_ptr<Session>& session, ItemRecord&& record,
                               std::shared_ptr<const FormDefinition> form) {
  const std::string& c = record.message_class;
  if (IsOfClass(c, "IPM.Appointment")) return std::make_shared<AppointmentItem>(session, std::move(record), form);
  if (IsOfClass(c, "IPM.Note")) return std::make_shared<MailItem>(session, std::move(record), form);
  if (IsOfClass(c, "IPM.Activity")) return std::make_shared<JournalItem>(session, std::move(record), form);
  // Classes without their own object share OtherItem under a kind name, and an unknown class
  // becomes a plain "Item".
  const char* kind = IsOfClass(c, "IPM.Contact")    ? "ContactItem"
                     : IsOfClass(c, "IPM.Task")     ? "TaskItem"
                     : IsOfClass(c, "IPM.Schedule") ? "MeetingItem"
                     : IsOfClass(c, "IPM.StickyNote") ? "NoteItem"
                                                      : "Item";
  return std::make_shared<OtherItem>(session, kind, std::move(record), std::move(form));
}

std::shared_ptr<Item> NewItem(const std::shared_ptr<Session>& session, int64_t folder_id,
                              const std::string& message_class, std::shared_ptr<const FormDefinition> form) {
  ItemRecord r;
  r.folder_id = folder_id;
  r.message_class = message_class;
  // A new appointment starts at the next half hour and lasts 30 minutes.
  int64_t now = platform::locale::ToMinutes(platform::locale::Now());
  // Rounds the current minute up to a multiple of 30. Minute 605 gives (605 + 29) / 30 * 30 = 630,
  // while minute 600 stays at 600.
  r.start = platform::locale::FromMinutes((now + 29) / 30 * 30);
  r.end = platform::locale::AddMinutes(r.start, 30);
  if (form) {
    // Each property the form declares starts with the empty value of its type, so the item carries
    // it before anything is set.
    for (const auto& p : form->properties) r.user_properties.push_back({p.name, p.type, EmptyValue(p.type)});
  }
  return MakeItem(session, std::move(r), std::move(form));
}

Item::Item(std::weak_ptr<Session> session, const char* kind, ItemRecord&& record,
           std::shared_ptr<const FormDefinition> form)
    : SessionObject(std::move(session), kind), record_(std::move(record)), form_(std::move(form)) {}

void Item::CheckUsable(const char* member) const {
  // The reason given to MarkGone becomes the error's text.
  if (gone_) Raise(Kind(), member, *gone_);
}

std::shared_ptr<Session> Item::EnterFrom(const char* kind, const char* member, const void* object) const {
  auto session = session_ref().lock();
  // Raises under the sub-object's kind and member, not the item's, so the error names what the
  // caller touched.
  if (!session) Raise(kind, member, "the session has ended");
  if (gone_) Raise(kind, member, *gone_);
  FaultInjector& faults = session->faults();
  return faults.Check(kind, member, object, std::move(session));
}

void Item::EnterTypeTest() const {
  auto session = session_ref().lock();
  if (!session) Raise(Kind(), "TypeOf", "the session has ended");
  // Unlike Enter, this does not look at gone_, so a deleted item still answers a type test. Only
  // an ended session or an injected fault raises.
  session->faults().Check(Kind(), "TypeOf", this, session);
}

// Enters the member first, then asks the session's guard whether it refuses it.
void Item::Guarded(const char* member) const { Enter(member)->guard().Check(Kind(), member); }

std::string Item::EntryID() {
  Enter("EntryID");
  // An item never stored has id 0, so its EntryID is empty.
  return record_.id == 0 ? "" : ItemEntryId(record_.id);
}

std::string Item::MessageClass() {
  Enter("MessageClass");
  return record_.message_class;
}

std::string Item::Subject() {
  Enter("Subject");
  return record_.subject;
}

// Going through SetField keeps the pristine copy and fires PropertyChange with "Subject".
void Item::SetSubject(const std::string& subject) { SetField(&ItemRecord::subject, subject, "Subject"); }

std::string Item::Body() {
  Enter("Body");
  return record_.body;
}

void Item::SetBody(const std::string& body) { SetField(&ItemRecord::body, body, "Body"); }

std::shared_ptr<MAPIFolder> Item::Parent() {
  auto session = Enter("Parent");
  return session->FolderFor(record_.folder_id);
}

std::shared_ptr<UserProperties> Item::UserProperties() {
  auto session = Enter("UserProperties");
  // Each call makes a fresh collection, which holds this item alive through shared_from_this.
  return std::make_shared<platform::outlook::UserProperties>(session, shared_from_this());
}

std::shared_ptr<FormDescription> Item::FormDescription() {
  auto session = Enter("FormDescription");
  return std::make_shared<platform::outlook::FormDescription>(session, form_, record_.message_class);
}

void Item::Changed(const std::string& property_name) {
  // Keeps the item alive while the sinks run, in case one drops the last outside reference.
  auto self = shared_from_this();
  OnPropertyChange.Fire(property_name);
}

bool Item::FireWrite() {
  auto self = shared_from_this();
  bool cancel = false;
  // A sink cancels by setting the flag to true.
  OnWrite.Fire(cancel);
  return !cancel;
}

void Item::Save() {
  Enter("Save");
  // A cancelled Write raises before Store, so nothing is written.
  if (!FireWrite()) Raise(Kind(), "Save", "the save was cancelled");
  Store();
}

bool Item::SaveAsUser() {
  // Enters as "Save", so faults and errors on this path are those of Save.
  Enter("Save");
  if (!FireWrite()) return false;
  Store();
  return true;
}

// Enters "Save" but fires no Write. StoreEntered serves callers that entered already.
void Item::Store(bool announce) { StoreEntered(Enter("Save"), announce); }

void Item::StoreEntered(const std::shared_ptr<Session>& session, bool announce) {
  auto self = shared_from_this();
  // Id 0 means the item was never stored, so its row will be inserted and it gets an id.
  bool first = record_.id == 0;
  // Parts that did not change since the last store are not rewritten.
  ItemParts parts;
  if (!first) {
    // With a pristine copy, each part is rewritten only if it differs from the copy. The stored
    // properties go along, so a list of the same length can be updated in place.
    if (pristine_) {
      parts = {record_.user_properties != pristine_->user_properties, record_.recipients != pristine_->recipients,
               record_.attachments != pristine_->attachments, &pristine_->user_properties};
    } else {
      // With no copy nothing changed since the last store, so only the item row is written.
      parts = {false, false, false};
    }
  }
  session->Storing(self);
  {
    Transaction t(session->db());
    WriteItem(session->db(), record_, parts);
    t.Commit();
  }
  session->FolderEdited(record_.folder_id);
  // The folder as last stored comes from the pristine copy, and without a copy the item has not
  // moved. Moving from folder 4 to 9 gives stored_folder 4 and moved true, so both folders are
  // reported changed.
  const int64_t stored_folder = pristine_ ? pristine_->folder_id : record_.folder_id;
  bool moved = record_.folder_id != stored_folder;
  // Only a first store hands the object to the session, because its id exists only after
  // WriteItem.
  if (first) session->Adopt(self);
  if (first || moved) {
    session->FolderChanged(record_.folder_id);
    if (moved && !first) session->FolderChanged(stored_folder);
    if (announce) session->QueueItemAdd(record_.folder_id, self);
  }
  // The record now matches the store, so the next change takes a fresh copy.
  pristine_.reset();
}

void Item::DiscardChanges() {
  // No copy means nothing changed since the last store, so there is nothing to restore.
  if (!pristine_) return;
  record_ = std::move(*pristine_);
  pristine_.reset();
}

void Item::Close(int save_mode) {
  auto session = Enter("Close");
  // Any other mode raises before Close fires, so the sinks never see it.
  if (save_mode != kOlSave && save_mode != kOlDiscard) {
    Raise(Kind(), "Close", "the save mode must be 0 (save) or 1 (discard)");
  }
  auto self = shared_from_this();
  bool cancel = false;
  OnClose.Fire(cancel);
  // A cancelled Close leaves the item, its changes and its window as they were.
  if (cancel) return;
  if (save_mode == kOlSave) {
    // When Write is cancelled, Save raises, so the window below is not closed.
    Save();
  } else {
    DiscardChanges();
  }
  auto window = window_.lock();
  // Skipped when the window is already closing or closed, as when a handler of the window's own
  // Close event closes the item again.
  if (window && window->state() != WindowState::kClosed && window->state() != WindowState::kClosing) {
    window->FinishClose();
  }
}

std::shared_ptr<Inspector> Item::Display() {
  auto session = Enter("Display");
  auto self = shared_from_this();
  // A window not yet closed is reused. An open one is brought to the front, and one in any other
  // state is returned as it is.
  if (auto open = window_.lock(); open && open->state() != WindowState::kClosed) {
    if (open->state() == WindowState::kOpen) open->Activate();
    return open;
  }
  auto window = std::make_shared<Inspector>(session, self);
  // The item links to its window and the window joins Inspectors before NewInspector, so handlers
  // find both.
  window_ = window;
  auto inspectors = session->inspectors();
  inspectors->Insert(window);
  inspectors->OnNewInspector.Fire(window);
  // A NewInspector handler may have closed the window, and then nothing opens.
  if (window->state() == WindowState::kClosed) return nullptr;
  bool cancel = false;
  OnOpen.Fire(cancel);
  if (cancel) {
    // A cancelled Open leaves no window: it is marked closed and taken out of Inspectors.
    window->set_state(WindowState::kClosed);
    inspectors->Remove(window.get());
    return nullptr;
  }
  // Handlers of Open may have opened or closed the window themselves, and only one already open is
  // returned.
  if (window->state() != WindowState::kOpening) return window->state() == WindowState::kOpen ? window : nullptr;
  window->set_state(WindowState::kOpen);
  // Activate stamps the window, so Inspectors::Front now sees it in front, before Displayed runs.
  window->Activate();
  Displayed();
  return window;
}

void Item::Delete() {
  auto session = Enter("Delete");
  // Only a stored item has a row to remove, and a new one is just marked gone.
  if (record_.id != 0) {
    Transaction t(session->db());
    DeleteItem(session->db(), record_.id);
    t.Commit();
    // Runs after the commit, so the row is gone before the session and the folder hear of it.
    session->Forget(record_.id);
    session->FolderChanged(record_.folder_id);
  }
  MarkGone("the item has been deleted");
}

}  // namespace platform::outlook
