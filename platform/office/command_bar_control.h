// Any control on a command bar: the members every control type shares.
//
// Held by shared pointers, as COM references are. A deleted control stays
// valid as an object but every member raises. Changes to a stored (not
// temporary) control are written through to the stored set of bars when
// its window's bars have one (item windows; see inspector_bar_store.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/office/bar_spec.h"

namespace platform::office {

class CommandBar;
class CommandBarControls;
class CommandBars;

class CommandBarControl : public std::enable_shared_from_this<CommandBarControl> {
 public:
  virtual ~CommandBarControl() = default;
  CommandBarControl(const CommandBarControl&) = delete;
  CommandBarControl& operator=(const CommandBarControl&) = delete;

  int Type() const { return Get(&ControlSpec::type); }
  int Id() const { return Get(&ControlSpec::id); }
  int FaceId() const { return Get(&ControlSpec::face_id); }
  void SetFaceId(int v) { Set(&ControlSpec::face_id, v); }
  const std::string& Caption() const { return Get(&ControlSpec::caption); }
  void SetCaption(const std::string& v) { Set(&ControlSpec::caption, v); }
  const std::string& Tag() const { return Get(&ControlSpec::tag); }
  void SetTag(const std::string& v) { Set(&ControlSpec::tag, v); }
  const std::string& Parameter() const { return Get(&ControlSpec::parameter); }
  void SetParameter(const std::string& v) { Set(&ControlSpec::parameter, v); }
  const std::string& TooltipText() const { return Get(&ControlSpec::tooltip_text); }
  void SetTooltipText(const std::string& v) { Set(&ControlSpec::tooltip_text, v); }
  bool Visible() const { return Get(&ControlSpec::visible); }
  void SetVisible(bool v) { Set(&ControlSpec::visible, v); }
  bool Enabled() const { return Get(&ControlSpec::enabled); }
  void SetEnabled(bool v) { Set(&ControlSpec::enabled, v); }
  bool BeginGroup() const { return Get(&ControlSpec::begin_group); }
  void SetBeginGroup(bool v) { Set(&ControlSpec::begin_group, v); }
  int Width() const { return Get(&ControlSpec::width); }
  void SetWidth(int v) { Set(&ControlSpec::width, v); }
  bool Temporary() const { return Get(&ControlSpec::temporary); }
  bool BuiltIn() const { return Get(&ControlSpec::id) != kCustomControlId; }

  // 1-based position on its bar.
  int Index() const;
  // The bar the control sits on (a pop-up's own bar for its entries).
  std::shared_ptr<CommandBar> Parent() const;

  // Removes the control from its bar; its members raise from then on.
  void Delete();
  // A copy (without event sinks) at the end of `bar`, or in front of the
  // control now at `before`; it keeps this control's temporary flag.
  std::shared_ptr<CommandBarControl> Copy(const std::shared_ptr<CommandBar>& bar,
                                          std::optional<int> before = std::nullopt);
  // Runs the control's command: a built-in's own command (recorded and
  // handed to the host), a custom control's Click.
  void Execute();

  // The control as data, pop-up entries included; `stored_only` leaves
  // temporary entries out.
  ControlSpec Snapshot(bool stored_only) const;

 protected:
  explicit CommandBarControl(ControlSpec spec);

  template <typename T>
  const T& Get(T ControlSpec::*field) const {
    CheckAlive();
    return props_.*field;
  }
  template <typename T, typename V>
  void Set(T ControlSpec::*field, V&& value) {
    CheckAlive();
    props_.*field = std::forward<V>(value);
    Written();
  }

  void CheckAlive() const;
  // Harness checks: the user can act only on a control that is there,
  // visible and enabled.
  void CheckUsable(const char* action) const;
  // Records a user action or command with the control's window bars.
  void Record(const char* action, bool cancel_default = false) const;
  // Tells the stored set that this control changed, when it is stored.
  void Written() const;

  virtual void OnExecute() {}
  virtual void AddChildren(ControlSpec& /*spec*/, bool /*stored_only*/) const {}

 private:
  friend class CommandBarControls;
  std::shared_ptr<CommandBars> Bars() const;

  ControlSpec props_;  // `children` unused: a pop-up keeps live entries
  std::weak_ptr<CommandBarControls> parent_;
  bool deleted_ = false;
};

}  // namespace platform::office
