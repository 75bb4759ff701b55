// Dialogs and message boxes as text, for a person at the terminal and for
// the transcript of a script.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/ui/message_box.h"

namespace platform::ui {
class Form;
}

namespace platform::host {

// The form's caption and design name, then one line per control: its kind,
// name, what it shows, and marks for hidden, disabled, default and cancel.
void WriteForm(std::ostream& out, const platform::ui::Form& form);

// message box "Tallyvane" [Yes/No, question]: Apply to past activities? -> Yes
std::string MessageBoxLine(const platform::ui::MessageBoxRecord& box);

// "ok", "yes", "no", "cancel" (any case, also the first letter); throws
// std::invalid_argument otherwise.
platform::ui::Answer ReadAnswer(std::string_view text);

std::string AnswerName(platform::ui::Answer answer);

// The answer an unanswered box falls back to: the one that changes least.
platform::ui::Answer CautiousAnswer(platform::ui::Buttons buttons);

}  // namespace platform::host
