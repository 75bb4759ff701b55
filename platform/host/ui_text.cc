/*
 * Renders dialogs and message box records as transcript lines and converts answers to and from
 * text. WriteForm prints a header line, then one indented line per control, using Describe.
 * Describe tries each control kind with dynamic_cast, and the first cast that succeeds decides the
 * kind, so a type derived from an earlier one is described as that earlier kind. ReadAnswer and
 * AnswerName map answers in both directions, and CautiousAnswer supplies the answer for boxes the
 * script left unanswered.
 */
#include "platform/host/ui_text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/host/text_table.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace platform::host {
namespace {

using namespace platform::ui;

std::string Quoted(const std::string& text) { return "\"" + OneLine(text) + "\""; }

struct ControlText {
  std::string kind;
  std::string shows;
};

// What one control shows, by its kind.
ControlText Describe(const Control& control) {
  if (auto* label = dynamic_cast<const Label*>(&control)) return {"Label", Quoted(label->Caption())};
  if (auto* text = dynamic_cast<const TextBox*>(&control)) return {"TextBox", Quoted(text->Text())};
  if (auto* box = dynamic_cast<const CheckBox*>(&control)) {
    return {"CheckBox", std::string("[") + (box->Value() == CheckBox::kChecked ? "x" : " ") + "] " +
                            Quoted(box->Caption())};
  }
  if (auto* button = dynamic_cast<const CommandButton*>(&control)) {
    std::string marks = button->Default() ? " (default)" : "";
    if (button->Cancel()) marks += " (cancel)";
    return {"Button", Quoted(button->Caption()) + marks};
  }
  if (auto* bar = dynamic_cast<const ProgressBar*>(&control)) {
    return {"ProgressBar", std::to_string(bar->Value()) + " of " + std::to_string(bar->Min()) + ".." +
                               std::to_string(bar->Max())};
  }
  if (auto* combo = dynamic_cast<const ComboBox*>(&control)) {
    std::string entries;
    for (int i = 0; i < combo->ListCount(); ++i) {
      // Entries are comma-separated, and the selected one is marked with *, for example ["Red",
      // "Blue"*].
      entries += (i ? ", " : "") + Quoted(combo->List(i)) + (i == combo->ListIndex() ? "*" : "");
    }
    return {"ComboBox", Quoted(combo->Text()) + " [" + entries + "]"};
  }
  if (auto* image = dynamic_cast<const Image*>(&control)) {
    const auto& picture = image->Picture();
    if (!picture) return {"Image", ""};
    const std::string& path = picture->Path();
    return {"Image", Quoted(path.substr(path.find_last_of("/\\") + 1)) + " " + std::to_string(picture->Width()) +
                         "x" + std::to_string(picture->Height())};
  }
  if (dynamic_cast<const Line*>(&control)) return {"Line", ""};
  return {"Control", ""};
}

}  // namespace

void WriteForm(std::ostream& out, const Form& form) {
  out << "dialog " << Quoted(form.Caption()) << " (" << form.Name() << ")\n";
  for (const auto& control : form.Controls()) {
    ControlText text = Describe(*control);
    // A control that shows nothing gets no trailing space after its name.
    std::string line = text.kind + " " + control->Name() + (text.shows.empty() ? "" : " " + text.shows);
    if (!control->Visible()) line += " (hidden)";
    if (!control->Enabled()) line += " (disabled)";
    out << "  " << line << '\n';
  }
}

std::string MessageBoxLine(const MessageBoxRecord& box) {
  // Both tables are indexed by the enum's integer value, so their order follows the Buttons and
  // Icon enumerators.
  static const char* const kButtons[] = {"OK", "Yes/No", "Yes/No/Cancel"};
  static const char* const kIcons[] = {"", ", question", ", exclamation"};
  return "message box " + Quoted(box.title) + " [" + kButtons[static_cast<int>(box.buttons)] +
         kIcons[static_cast<int>(box.icon)] + "]: " + OneLine(box.prompt) + " -> " + AnswerName(box.answer) +
         (box.scripted ? "" : " (unscripted)");
}

Answer ReadAnswer(std::string_view text) {
  std::string word(text);
  // Case-insensitive: "YES", "y" and "Yes" all read as kYes.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  if (word == "ok" || word == "o") return Answer::kOk;
  if (word == "yes" || word == "y") return Answer::kYes;
  if (word == "no" || word == "n") return Answer::kNo;
  if (word == "cancel" || word == "c") return Answer::kCancel;
  throw std::invalid_argument("\"" + std::string(text) + "\" is not an answer (ok, yes, no or cancel)");
}

std::string AnswerName(Answer answer) {
  switch (answer) {
    case Answer::kOk: return "OK";
    case Answer::kYes: return "Yes";
    case Answer::kNo: return "No";
    case Answer::kCancel: return "Cancel";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

// Picks the answer that changes least: No for Yes/No boxes and Cancel for Yes/No/Cancel boxes.
Answer CautiousAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::kOk: return Answer::kOk;
    case Buttons::kYesNo: return Answer::kNo;
    case Buttons::kYesNoCancel: return Answer::kCancel;
  }
  return Answer::kOk;
}

}  // namespace platform::host
