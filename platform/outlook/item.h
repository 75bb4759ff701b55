// Any item of the store (mail, appointment, journal entry, contact, task,
// meeting request, note). The kinds the add-ins use have their own classes
// derived from this one; type tests are AsAppointmentItem / AsMailItem.
//
// One live object per stored item: the same item reached through Items,
// Selection, CurrentItem, Find or GetItemFromID is this object, with its
// unsaved values, events and form controls.
//
// Lifecycle: a new item has EntryID "" until the first successful Save; Save
// fires Write(Cancel) first, and a cancelled Write stores nothing (Save then
// raises). The first save queues ItemAdd for the folder. Delete removes the
// item, and every later call on the object raises.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/outlook/error.h"
#include "platform/outlook/events.h"
#include "platform/outlook/form_definition.h"
#include "platform/outlook/item_record.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class FormDescription;
class Inspector;
class MAPIFolder;
class UserProperties;

// Close modes.
constexpr int kOlSave = 0;
constexpr int kOlDiscard = 1;

class Item : public SessionObject, public std::enable_shared_from_this<Item> {
 public:
  virtual std::string EntryID();
  std::string MessageClass();
  std::string Subject();
  void SetSubject(const std::string& subject);
  virtual std::string Body();
  void SetBody(const std::string& body);
  std::shared_ptr<MAPIFolder> Parent();
  std::shared_ptr<platform::outlook::UserProperties> UserProperties();
  std::shared_ptr<platform::outlook::FormDescription> FormDescription();

  // Stores the item (one transaction). Raises when Write is cancelled.
  void Save();
  // kOlSave or kOlDiscard: fires Close(Cancel); unless cancelled, saves or
  // drops unsaved changes and closes the item's window.
  void Close(int save_mode);
  // Opens (or brings to the front) the item's window: NewInspector, Open,
  // Activate, then returns. Returns the window, or null when Open was
  // cancelled.
  std::shared_ptr<Inspector> Display();
  void Delete();

  Event<bool&> OnOpen;
  Event<bool&> OnClose;
  Event<bool&> OnWrite;
  Event<const std::string&> OnPropertyChange;

  // --- for the object model itself ---
  const ItemRecord& record() const { return record_; }
  // For changing the record: every change goes through here or SetField,
  // which keep the record as last stored first.
  ItemRecord& mutable_record() {
    KeepPristine();
    return record_;
  }
  const std::shared_ptr<const FormDefinition>& form() const { return form_; }
  void set_form(std::shared_ptr<const FormDefinition> form) { form_ = std::move(form); }
  std::shared_ptr<Inspector> window() const { return window_.lock(); }
  void set_window(const std::shared_ptr<Inspector>& window) { window_ = window; }
  // Entered from a sub-object (user properties, recipients, ...): raises
  // when the session ended, the item is gone or a fault of the sub-object's
  // kind and member fires.
  std::shared_ptr<Session> EnterFrom(const char* kind, const char* member, const void* object) const;
  // A type test: answers for a gone item too, but can be made to raise.
  void EnterTypeTest() const;
  // Stores without firing Write. A first store (or, with `announce`, a move
  // into a folder) queues ItemAdd when `announce` is set.
  void Store(bool announce = true);
  // The store's write alone, for a caller that entered "Save" itself before
  // a step that must not happen when the store would be refused.
  void StoreEntered(const std::shared_ptr<Session>& session, bool announce);
  // Marks the object unusable; `why` ends every later error.
  void MarkGone(const std::string& why) { gone_ = why; }
  // The record as the store holds it again, unsaved changes dropped.
  void Reread(ItemRecord&& stored) {
    record_ = std::move(stored);
    pristine_.reset();
  }
  // Saves as the user does from the window: a cancelled Write is no error.
  bool SaveAsUser();
  // Sets a field, then fires PropertyChange with its name.
  template <typename T>
  void SetField(T ItemRecord::*field, const T& value, const char* name) {
    Enter(name);
    KeepPristine();
    record_.*field = value;
    Changed(name);
  }
  void Changed(const std::string& property_name);

 protected:
  Item(std::weak_ptr<Session> session, const char* kind, ItemRecord&& record,
       std::shared_ptr<const FormDefinition> form);
  void CheckUsable(const char* member) const override;

  // Raises 287 while the guard refuses (for guarded members).
  void Guarded(const char* member) const;
  // Called once a window shows the item.
  virtual void Displayed() {}

 private:
  // Fires Write; false when a sink cancelled it.
  bool FireWrite();
  void DiscardChanges();
  // Most items are only read: the copy is made at the first change.
  void KeepPristine() {
    if (!pristine_) pristine_ = std::make_unique<ItemRecord>(record_);
  }

  ItemRecord record_;
  // As last stored (or as created); null while nothing changed since. Held
  // apart, so that an item takes one small allocation.
  std::unique_ptr<ItemRecord> pristine_;
  std::shared_ptr<const FormDefinition> form_;
  std::weak_ptr<Inspector> window_;
  std::optional<std::string> gone_;
};

// The item a sub-object belongs to, entered for `member` of the sub-object:
// raises when the item is gone.
// Sub-objects hold their item as COM references do, keeping it alive.
template <typename T>
const std::shared_ptr<T>& EnterOwner(const std::shared_ptr<T>& owner, const SessionObject& caller,
                                     const char* member) {
  owner->EnterFrom(caller.Kind(), member, &caller);
  return owner;
}

// Builds the object for a record, by its message class.
std::shared_ptr<Item> MakeItem(const std::shared_ptr<Session>& session, ItemRecord&& record,
                               std::shared_ptr<const FormDefinition> form);

// A new unsaved item of `folder_id`, carrying the form's user properties.
std::shared_ptr<Item> NewItem(const std::shared_ptr<Session>& session, int64_t folder_id,
                              const std::string& message_class, std::shared_ptr<const FormDefinition> form);

}  // namespace platform::outlook
