/*
 * Form holds its controls, visibility, load state and its default and cancel buttons. It stays
 * registered with the screen registry for its lifetime and reports each state change to the UI
 * recorder under its design name. Unloading goes through TryUnload, which asks the QueryUnload
 * sinks first and can be cancelled. DoEvents counts each pump so that the harness can schedule
 * actions for the k-th one.
 */
#include "platform/ui/form.h"

#include "platform/events/event_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/recorder.h"
#include "platform/ui/screen.h"

namespace platform::ui {

Form::Form(std::string name) : name_(std::move(name)) { Register(this); }

Form::~Form() { Unregister(this); }

void Form::Record(const std::string& action, const std::string& value) const {
  ui::Record({name_, "", action, value});
}

// Returns the first control added under exactly this name; when none matches, the error lists
// every control's name, or "none".
std::shared_ptr<Control> Form::Find(const std::string& name) const {
  for (const auto& c : controls_) {
    if (c->Name() == name) return c;
  }
  // What the form has, so that a script that named a control wrongly says
  // what it could have named.
  std::string names;
  for (const auto& c : controls_) names += (names.empty() ? "" : ", ") + c->Name();
  throw office::AutomationError(office::kErrSubscript,
                                name_ + " has no control named " + name + "; it has " + (names.empty() ? "none" : names));
}

void Form::Show() {
  loaded_ = true;
  visible_ = true;
  MarkShown(this);
  Record("Show", caption_);
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  Record("Hide");
}

void Form::ZOrder() {
  if (visible_) MarkShown(this);
}

bool Form::TryUnload(UnloadMode mode) {
  if (!loaded_) return true;
  bool cancel = false;
  // Taken before the event is raised: if a sink destroys the form, alive_ goes with it and the
  // weak pointer expires, so nothing of the form is touched afterwards.
  std::weak_ptr<const bool> alive = alive_;
  QueryUnload.Raise(cancel, mode);
  if (alive.expired()) return true;
  if (cancel) {
    Record("UnloadCancelled");
    return false;
  }
  visible_ = false;
  loaded_ = false;
  Record("Unload");
  Unloaded.Raise();
  return true;
}

void Form::Unload() { TryUnload(UnloadMode::kFormCode); }

void Form::DoEvents() {
  // Counted before the actions run, so the first DoEvents runs the actions scheduled for k = 1.
  ++pump_count_;
  RunPumpActions(*this);
  platform::events::Drain();
}

void Form::CheckShown(const char* action) const {
  if (!visible_) {
    throw office::AutomationError(office::kErrInvalidCall,
                                  std::string("The user cannot ") + action + " " + name_ + ": it is not shown");
  }
}

void Form::UserPressEnter() {
  CheckShown("press Enter in");
  Record("Enter");
  if (default_button_) default_button_->UserClick();
}

void Form::UserPressEscape() {
  CheckShown("press Esc in");
  Record("Esc");
  if (cancel_button_) cancel_button_->UserClick();
}

void Form::UserClose() {
  CheckShown("close");
  Record("CloseBox");
  TryUnload(UnloadMode::kFormControlMenu);
}

void Form::SetDefaultButton(CommandButton* button, const CommandButton* asking) {
  // A clearing request (null) takes effect only while the asking button still holds the slot, so
  // an earlier button turning off does not undo a later button's claim.
  if (button || default_button_ == asking) default_button_ = button;
}

void Form::SetCancelButton(CommandButton* button, const CommandButton* asking) {
  if (button || cancel_button_ == asking) cancel_button_ = button;
}

}  // namespace platform::ui
