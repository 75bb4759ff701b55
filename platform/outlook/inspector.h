// An item window. Opening (Item::Display): the window is created, NewInspector
// is raised, then the item's Open(Cancel), then Activate and the window is in
// front; a cancelled Open leaves no window. Closing (Item::Close or Close
// here): the item's Close(Cancel), then the window's Close, then the window
// leaves Inspectors and every later call raises.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/events.h"
#include "platform/outlook/session_object.h"
#include "platform/outlook/window_state.h"

namespace platform::office {
class CommandBars;
}

namespace platform::outlook {

class FormPage;
class Item;

class Inspector : public SessionObject, public std::enable_shared_from_this<Inspector> {
 public:
  Inspector(std::weak_ptr<Session> session, std::shared_ptr<Item> item);

  std::shared_ptr<Item> CurrentItem();
  std::string Caption();
  std::shared_ptr<platform::office::CommandBars> CommandBars();
  // The custom page of that name; raises when the item's form has none.
  std::shared_ptr<FormPage> ModifiedFormPages(const std::string& name);
  // As the item's Close.
  void Close(int save_mode);
  // Brings the window to the front and raises Activate.
  void Activate();

  Event<> OnActivate;
  Event<> OnClose;

  // --- harness ---
  void SetCommandBars(std::shared_ptr<platform::office::CommandBars> bars) { bars_ = std::move(bars); }
  // The user's save from the window: Write, and nothing stored if cancelled.
  bool SaveAsUser();

  // --- for the object model ---
  WindowState state() const { return state_; }
  void set_state(WindowState state) { state_ = state; }
  uint64_t activated() const { return activated_; }
  // Raises Close and takes the window out of Inspectors.
  void FinishClose();

 protected:
  void CheckUsable(const char* member) const override;

 private:
  std::shared_ptr<Item> item_;
  std::vector<std::shared_ptr<FormPage>> pages_;
  std::shared_ptr<platform::office::CommandBars> bars_;
  WindowState state_ = WindowState::kOpening;
  uint64_t activated_ = 0;
};

}  // namespace platform::outlook
