// A dialog form of the headless dialog model: caption, controls, modeless
// showing, hiding and unloading, the default (Enter) and cancel (Esc)
// buttons, and the pump point that lets pending events run.
//
// A dialog class derives from Form and adds its controls in its
// constructor (Add<Label>("Label1") ...). Layouts in twips are recorded,
// nothing is drawn. Single-threaded: the host's thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/office/automation_error.h"
#include "platform/office/event_source.h"
#include "platform/ui/control.h"

namespace platform::ui {

class CommandButton;

// Why a form is about to unload, as QueryUnload is told.
enum class UnloadMode {
  kFormControlMenu = 0,  // the user's close box or system menu
  kFormCode = 1,         // the program's Unload
  kAppWindows = 2,       // the session is ending
};

class Form {
 public:
  // `name` is the form's design name ("ProgressBarForm"); the harness and
  // the recorder know the form by it.
  explicit Form(std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  const Layout& GetLayout() const { return layout_; }
  void SetSize(int width, int height) { layout_.width = width, layout_.height = height; }

  template <typename T>
  std::shared_ptr<T> Add(const std::string& name) {
    auto control = std::make_shared<T>(name, this);
    controls_.push_back(control);
    return control;
  }
  const std::vector<std::shared_ptr<Control>>& Controls() const { return controls_; }
  // The control of that name and type; raises when there is none.
  template <typename T>
  std::shared_ptr<T> Find(const std::string& name) const {
    auto typed = std::dynamic_pointer_cast<T>(Find(name));
    if (!typed) throw office::AutomationError(office::kErrSubscript, name_ + "." + name + " is of another kind");
    return typed;
  }
  std::shared_ptr<Control> Find(const std::string& name) const;

  // Modeless: returns at once, the form stays shown (and loaded).
  void Show();
  void Hide();
  // Asks QueryUnload (reason kFormCode); unless a sink cancels, hides the
  // form, raises Unloaded and marks it unloaded. A later Show loads it again.
  // A sink may release the form itself (its owner ending meanwhile): the
  // unload then ends there, the form being gone.
  void Unload();
  bool Visible() const { return visible_; }
  bool Loaded() const { return loaded_; }

  // Brings the form to the front; repaints it (both only recorded/counted).
  void ZOrder();
  void Refresh() {}

  // The pump point: runs the harness's actions due at this form's pump
  // (the user's pending clicks), then every queued host event, including
  // those queued meanwhile. Long operations call it through their progress
  // dialog's Update.
  void DoEvents();
  int PumpCount() const { return pump_count_; }

  office::Event<bool&, UnloadMode> QueryUnload;
  office::Event<> Unloaded;

  // Harness: Enter presses the default button, Esc the cancel button (when
  // there is one, shown and enabled); the close box asks QueryUnload with
  // kFormControlMenu and unloads unless cancelled. All raise when the form
  // is not shown.
  void UserPressEnter();
  void UserPressEscape();
  void UserClose();

  // Used by CommandButton.
  const CommandButton* DefaultButton() const { return default_button_; }
  const CommandButton* CancelButton() const { return cancel_button_; }
  void SetDefaultButton(CommandButton* button, const CommandButton* asking);
  void SetCancelButton(CommandButton* button, const CommandButton* asking);

 private:
  bool TryUnload(UnloadMode mode);
  void CheckShown(const char* action) const;
  void Record(const std::string& action, const std::string& value = {}) const;

  std::string name_;
  std::string caption_;
  Layout layout_;
  std::vector<std::shared_ptr<Control>> controls_;
  CommandButton* default_button_ = nullptr;
  CommandButton* cancel_button_ = nullptr;
  bool visible_ = false;
  bool loaded_ = true;
  int pump_count_ = 0;
  // Expires with the form: an unload whose QueryUnload sink released the
  // form touches nothing of it afterwards.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform::ui
