/*
 * Checks MsgBox against a queue of scripted answers, a host handler for boxes no script answers,
 * and optional event pumping while a box is open. Each box is logged as a record whose prompt,
 * icon, title and scripted flag the tests read back.
 */
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include "platform/events/event_queue.h"

namespace platform::ui {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() { ResetMessageBoxes(); }
  // Resets the boxes and empties the event queue so that neither a queued answer nor a posted
  // event leaks into the next test.
  ~MessageBoxTest() override {
    ResetMessageBoxes();
    platform::events::Clear();
  }
};

TEST_F(MessageBoxTest, ScriptedAnswersGoToTheBoxesTheyFit) {
  // This answer carries prompt text, so only a box whose prompt fits it takes it; the first,
  // unrelated box is left unscripted.
  ScriptAnswer(Answer::kYes, "Do you want to save the changes to ");
  // With no prompt, this answer goes to the next box that offers Cancel and skips the Yes/No box.
  ScriptAnswer(Answer::kCancel);
  struct Case {
    const char* prompt;
    Buttons buttons;
    Answer answer;
    bool scripted;
  } cases[] = {
      // The first answer expects another prompt: this box is unscripted.
      {"Invalid project selected", Buttons::kOk, Answer::kOk, false},
      {"Do you want to save the changes to Alpha?", Buttons::kYesNoCancel, Answer::kYes, true},
      // Cancel is not offered by a Yes/No box: unscripted, cautious No.
      {"Apply to past activities?", Buttons::kYesNo, Answer::kNo, false},
      {"Do you want to save your changes?", Buttons::kYesNoCancel, Answer::kCancel, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    EXPECT_EQ(MsgBox(c.prompt, c.buttons, Icon::kQuestion), c.answer);
    EXPECT_EQ(MessageBoxes().back().scripted, c.scripted);
    // With no title given, each box carries the title "Tallyvane".
    EXPECT_EQ(MessageBoxes().back().title, "Tallyvane");
  }
  // Both scripted answers were used up.
  EXPECT_EQ(PendingScriptedAnswers(), 0u);
}

TEST_F(MessageBoxTest, TheHostMayAnswerUnscriptedBoxes) {
  std::string asked;
  // The handler gets the record of each unscripted box, and its return value is that box's answer.
  SetUnscriptedHandler([&](const MessageBoxRecord& box) {
    asked = box.prompt;
    return Answer::kYes;
  });
  EXPECT_EQ(MsgBox("Are you sure you want to remove this project from the list?", Buttons::kYesNo,
                   Icon::kExclamation, "Settings"),
            Answer::kYes);
  EXPECT_EQ(asked, "Are you sure you want to remove this project from the list?");
  EXPECT_EQ(MessageBoxes().back().icon, Icon::kExclamation);
}

TEST_F(MessageBoxTest, AnOpenBoxPumpsOnlyWhenSwitchedOn) {
  for (bool pump : {false, true}) {
    SCOPED_TRACE(pump);
    int ran = 0;
    // This posted event runs during MsgBox only when pumping is switched on.
    platform::events::Post([&] { ++ran; });
    SetMessageBoxesPump(pump);
    ScriptAnswer(Answer::kOk);
    MsgBox("Nothing selected.");
    EXPECT_EQ(ran, pump ? 1 : 0);
    // Empties the queue so that an event left over from the unpumped pass does not run in the next
    // one.
    platform::events::Clear();
  }
}

}  // namespace
}  // namespace platform::ui
