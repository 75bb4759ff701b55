/*
 * Takes a snapshot at Begin: the counts of message boxes, shell calls and built-in executions,
 * plus a copy of the open form pointers. End then prints only the entries added past those counts
 * and the forms missing from the copy. End finishes by calling Begin again, so consecutive steps
 * each report just their own entries without a separate Begin call.
 */
#include "platform/host/step_report.h"

#include <algorithm>

#include "platform/host/host_session.h"
#include "platform/host/ui_text.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/win/sim/sim.h"

namespace platform::host {

void StepReport::Begin() {
  boxes_ = platform::ui::MessageBoxes().size();
  auto open = platform::ui::OpenForms();  // a fresh vector on each call
  open_.assign(open.begin(), open.end());
  shell_calls_ = platform::win::sim::ShellCalls().size();
  executions_ = host_.BuiltInExecutions().size();
}

void StepReport::End(std::ostream& out) {
  const auto& boxes = platform::ui::MessageBoxes();
  // The records may have been reset meanwhile (a session that ended).
  for (size_t i = std::min(boxes_, boxes.size()); i < boxes.size(); ++i) out << MessageBoxLine(boxes[i]) << '\n';
  for (const platform::ui::Form* form : platform::ui::OpenForms()) {
    // A form counts as new only if it is open at End and absent from the Begin copy, so a dialog
    // opened and closed within one step is never printed.
    if (std::find(open_.begin(), open_.end(), form) == open_.end()) WriteForm(out, *form);
  }
  const auto shell = platform::win::sim::ShellCalls();
  for (size_t i = std::min(shell_calls_, shell.size()); i < shell.size(); ++i) {
    out << "shell open: " << shell[i].file << (shell[i].parameters.empty() ? "" : " " + shell[i].parameters) << '\n';
  }
  const auto& executions = host_.BuiltInExecutions();
  for (size_t i = std::min(executions_, executions.size()); i < executions.size(); ++i) {
    out << "executed: " << executions[i] << '\n';
  }
  Begin();
}

}  // namespace platform::host
