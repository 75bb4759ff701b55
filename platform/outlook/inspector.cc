/*
 * Implements the item window. It reads its item for the caption and the current item, builds the
 * custom form pages on first request, and runs the window's part of activation and closing.
 * Closing goes from Close through the item's Close, which calls FinishClose. FinishClose moves the
 * state through kClosing to kClosed, and after that CheckUsable makes every entered call raise.
 */
#include "platform/outlook/inspector.h"

#include <strings.h>

#include "platform/outlook/appointment_item.h"
#include "platform/outlook/error.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/journal_item.h"
#include "platform/outlook/mail_item.h"
#include "platform/outlook/session.h"

namespace platform::outlook {
namespace {

// The first class that matches gives the label, and any other kind reads as "Item".
const char* KindLabel(const Item& item) {
  if (dynamic_cast<const AppointmentItem*>(&item)) return "Appointment";
  if (dynamic_cast<const MailItem*>(&item)) return "Message";
  if (dynamic_cast<const JournalItem*>(&item)) return "Journal Entry";
  return "Item";
}

}  // namespace

Inspector::Inspector(std::weak_ptr<Session> session, std::shared_ptr<Item> item)
    : SessionObject(std::move(session), "Inspector"), item_(std::move(item)) {}

void Inspector::CheckUsable(const char* member) const {
  if (state_ == WindowState::kClosed) Raise(Kind(), member, "the window has been closed");
}

std::shared_ptr<Item> Inspector::CurrentItem() {
  Enter("CurrentItem");
  return item_;
}

std::string Inspector::Caption() {
  Enter("Caption");
  const std::string& subject = item_->record().subject;
  // An empty subject reads as "Untitled", so a new unsaved mail gives "Untitled - Message".
  return (subject.empty() ? std::string("Untitled") : subject) + " - " + KindLabel(*item_);
}

std::shared_ptr<platform::office::CommandBars> Inspector::CommandBars() {
  Enter("CommandBars");
  return bars_;
}

std::shared_ptr<FormPage> Inspector::ModifiedFormPages(const std::string& name) {
  auto session = Enter("ModifiedFormPages");
  // The pages are built once, on the first call, from the item's form definition. An item without
  // a form leaves the list empty, so every name raises.
  if (pages_.empty() && item_->form()) {
    for (const auto& p : item_->form()->pages) pages_.push_back(std::make_shared<FormPage>(session, p, item_));
  }
  for (const auto& page : pages_) {
    // Names match without regard to case, so "details" finds a page named "Details".
    if (strcasecmp(page->Name().c_str(), name.c_str()) == 0) return page;
  }
  Raise(Kind(), "ModifiedFormPages", "the window has no page named \"" + name + "\"");
}

void Inspector::Close(int save_mode) {
  Enter("Close");
  // Keeps the window alive while the item's Close takes it out of Inspectors, which may have held
  // its last reference.
  auto self = shared_from_this();
  item_->Close(save_mode);
}

void Inspector::Activate() {
  auto session = Enter("Activate");
  auto self = shared_from_this();
  // The session's counter stamps this window, and Inspectors::Front picks the highest stamp.
  activated_ = session->NextActivation();
  OnActivate.Fire();
}

bool Inspector::SaveAsUser() {
  Enter("SaveAsUser");
  return item_->SaveAsUser();
}

void Inspector::FinishClose() {
  auto self = shared_from_this();
  // While the state is kClosing, a Close of the item from a Close handler does not call
  // FinishClose again for this window.
  state_ = WindowState::kClosing;
  OnClose.Fire();
  if (auto session = session_ref().lock()) session->inspectors()->Remove(this);
  state_ = WindowState::kClosed;
}

}  // namespace platform::outlook
