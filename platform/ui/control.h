// A control on a dialog form: its name, recorded layout, visibility and
// whether it takes input. Events of the concrete controls (controls.h,
// combo_box.h) are raised only by the user's actions (the User* calls of
// the harness), never by code that sets a value, so a dialog can fill
// itself without running its own handlers.
//
// REQUIRES: a control is used only while its form exists (the form makes
// and owns it; hold the form, not its controls).
#pragma once

#include <string>

namespace platform::ui {

class Form;

// Twips, as the layouts give them; only recorded.
struct Layout {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Control {
 public:
  Control(std::string name, Form* form) : name_(std::move(name)), form_(form) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Form& ParentForm() const { return *form_; }

  const Layout& GetLayout() const { return layout_; }
  void Move(int left, int top, int width = 0, int height = 0) { layout_ = {left, top, width, height}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  const std::string& ToolTipText() const { return tool_tip_text_; }
  void SetToolTipText(const std::string& text) { tool_tip_text_ = text; }

 protected:
  // Raises AutomationError when the user could not do `action` here: the
  // form is not shown, or the control is hidden or disabled.
  void CheckUsable(const char* action) const;
  // Adds a line to the dialogs' recorder under this control's form.
  void Record(const std::string& action, const std::string& value = {}) const;

 private:
  std::string name_;
  Form* form_;
  Layout layout_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string tool_tip_text_;
};

}  // namespace platform::ui
