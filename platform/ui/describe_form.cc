/*
 * Renders a form as text. The first line gives the form's name, quoted caption and shown or hidden
 * state. Each visible control then gets one indented line, described by the first known type it
 * matches and marked disabled when it is not enabled.
 */
#include "platform/ui/describe_form.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace platform::ui {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The type tests run in order and the first match wins; a control that matches none of them is
// described as an image.
std::string Describe(const Control& c) {
  if (auto* label = dynamic_cast<const Label*>(&c)) return "label " + Quoted(label->Caption());
  if (auto* text = dynamic_cast<const TextBox*>(&c)) return "text box " + Quoted(text->Text());
  if (auto* check = dynamic_cast<const CheckBox*>(&c)) {
    return "check box " + Quoted(check->Caption()) + " = " + std::to_string(check->Value());
  }
  if (auto* button = dynamic_cast<const CommandButton*>(&c)) {
    return "button " + Quoted(button->Caption()) + (button->Default() ? " default" : "") +
           (button->Cancel() ? " cancel" : "");
  }
  if (auto* combo = dynamic_cast<const ComboBox*>(&c)) {
    return "combo box " + Quoted(combo->Text()) + " entry " + std::to_string(combo->ListIndex()) + " of " +
           std::to_string(combo->ListCount());
  }
  if (auto* bar = dynamic_cast<const ProgressBar*>(&c)) {
    // Only Value and Max are shown, so a bar with Min 10, Value 30 and Max 50 reads "progress 30
    // of 50".
    return "progress " + std::to_string(bar->Value()) + " of " + std::to_string(bar->Max());
  }
  if (dynamic_cast<const Line*>(&c)) return "line";
  return "image";
}

}  // namespace

std::string DescribeForm(const Form& form) {
  // Hidden forms are still described; only hidden controls are skipped below.
  std::string out = form.Name() + " " + Quoted(form.Caption()) + (form.Visible() ? " shown" : " hidden") + "\n";
  for (const auto& c : form.Controls()) {
    if (!c->Visible()) continue;
    out += "  " + c->Name() + ": " + Describe(*c) + (c->Enabled() ? "" : " disabled") + "\n";
  }
  return out;
}

}  // namespace platform::ui
