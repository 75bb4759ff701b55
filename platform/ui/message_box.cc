/*
 * Answers message boxes from a queue of scripted answers kept in one static state. When no
 * scripted answer fits, the unscripted handler answers, or, without a handler, the box's most
 * cautious answer is used. Every box, scripted or not, is appended to the records in call order.
 */
#include "platform/ui/message_box.h"

#include <deque>

#include "platform/events/event_queue.h"

namespace platform::ui {
namespace {

struct Scripted {
  Answer answer;
  std::string expected_prompt;
};

struct State {
  std::deque<Scripted> answers;
  std::vector<MessageBoxRecord> records;
  UnscriptedHandler unscripted;
  bool pump = false;
};

State& state() {
  static State s;
  return s;
}

bool Offers(Buttons buttons, Answer answer) {
  switch (buttons) {
    case Buttons::kOk:
      return answer == Answer::kOk;
    case Buttons::kYesNo:
      return answer == Answer::kYes || answer == Answer::kNo;
    case Buttons::kYesNoCancel:
      return answer == Answer::kYes || answer == Answer::kNo || answer == Answer::kCancel;
  }
  return false;
}

Answer MostCautious(const MessageBoxRecord& box) {
  switch (box.buttons) {
    case Buttons::kOk:
      return Answer::kOk;
    case Buttons::kYesNo:
      return Answer::kNo;
    case Buttons::kYesNoCancel:
      return Answer::kCancel;
  }
  return Answer::kOk;
}

}  // namespace

Answer MsgBox(const std::string& prompt, Buttons buttons, Icon icon, const std::string& title) {
  State& s = state();
  // With the pump switched on, queued host events run before the box is answered, as they would
  // while it was open.
  if (s.pump) platform::events::Drain();
  MessageBoxRecord box{prompt, buttons, icon, title, Answer::kOk, false};
  if (!s.answers.empty()) {
    const Scripted& next = s.answers.front();
    // Only the front answer is tried. If it does not fit this box, it stays queued for a later box
    // and this box goes unscripted.
    if (Offers(buttons, next.answer) && prompt.find(next.expected_prompt) != std::string::npos) {
      box.answer = next.answer;
      box.scripted = true;
      s.answers.pop_front();
    }
  }
  // Only a box without a scripted answer reaches the handler; the answer the handler returns is
  // recorded as it stands.
  if (!box.scripted) box.answer = s.unscripted ? s.unscripted(box) : MostCautious(box);
  s.records.push_back(box);
  return box.answer;
}

void ScriptAnswer(Answer answer, const std::string& expected_prompt) {
  state().answers.push_back({answer, expected_prompt});
}

size_t PendingScriptedAnswers() { return state().answers.size(); }

void SetUnscriptedHandler(UnscriptedHandler handler) { state().unscripted = std::move(handler); }

void SetMessageBoxesPump(bool pump) { state().pump = pump; }

const std::vector<MessageBoxRecord>& MessageBoxes() { return state().records; }

// Replaces the whole state at once, so the queue, the records, the handler and the pump switch all
// return to their defaults together.
void ResetMessageBoxes() { state() = State(); }

}  // namespace platform::ui
