// Message boxes. Nobody sits at this screen, so every answer is scripted
// in advance (by a test or the host's session script); a box that finds no
// scripted answer is answered by the unscripted handler, whose default
// records it as unscripted and gives the box's most cautious answer (OK,
// No, Cancel). Every box is recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

enum class Buttons { kOk, kYesNo, kYesNoCancel };
enum class Icon { kNone, kQuestion, kExclamation };
enum class Answer { kOk, kCancel, kYes, kNo };

// The add-in's application title, which a box without a title carries.
inline constexpr const char* kDefaultMessageBoxTitle = "Tallyvane";

struct MessageBoxRecord {
  std::string prompt;
  Buttons buttons = Buttons::kOk;
  Icon icon = Icon::kNone;
  std::string title;
  Answer answer = Answer::kOk;
  bool scripted = false;
};

// Shows a message box and returns the answer.
Answer MsgBox(const std::string& prompt, Buttons buttons = Buttons::kOk, Icon icon = Icon::kNone,
              const std::string& title = kDefaultMessageBoxTitle);

// Harness. Scripted answers are used in order; one with an expected prompt
// only answers a box whose prompt contains it, and only an answer the box
// offers is used.
void ScriptAnswer(Answer answer, const std::string& expected_prompt = {});
size_t PendingScriptedAnswers();
using UnscriptedHandler = std::function<Answer(const MessageBoxRecord&)>;
void SetUnscriptedHandler(UnscriptedHandler handler);  // null: the default
// Whether an open box lets queued host events run (off unless switched on).
void SetMessageBoxesPump(bool pump);
const std::vector<MessageBoxRecord>& MessageBoxes();
// Forgets answers, records, the handler and the pump switch.
void ResetMessageBoxes();

}  // namespace platform::ui
