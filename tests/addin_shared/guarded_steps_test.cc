/*
 * Tests GuardedSteps, which runs steps and tests, catches anything they throw and logs one line
 * per failure. Each line is built from the tag, the error prefix, the failure's description and,
 * when a separator is given, the separator and the step's label. A failure does not stop the
 * object, and the label can live in a string shared with other code.
 */
#include "addin-shared/guarded_steps.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/office/automation_error.h"
#include "platform/outlook/error.h"
#include "tests/addin_shared/recording_log.h"

namespace {

// Number 287 and the description "refused" are what the expected log lines and the failure record
// carry.
void Fail() { throw platform::office::AutomationError(287, "refused"); }

TEST(GuardedStepsTest, ErrorLineFormsAndLaterStepsStillRun) {
  RecordingLog log;
  std::string shared = "left by another operation";
  // Without a separator, the label "ignored" never reaches the line, as the first expected line
  // shows.
  GuardedSteps plain(&log, "Tag", "Term error ");
  GuardedSteps spaced(&log, "Tag", "GetRegistryValue error ", " ");
  GuardedSteps hub(&log, "TLMain", "GoTo error ", ":", shared);

  EXPECT_FALSE(plain.Run("ignored", Fail));
  EXPECT_FALSE(spaced.Run("open key", Fail));
  EXPECT_FALSE(hub.Run(Fail));  // no label of its own: reports the shared one
  bool later_ran = false;
  // After a failed step, the same object still runs the next one and returns true.
  EXPECT_TRUE(hub.Run([&] { later_ran = true; }));

  EXPECT_TRUE(later_ran);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "Tag Term error refused",
                           "Tag GetRegistryValue error refused open key",
                           "TLMain GoTo error refused:left by another operation",
                       }));
}

TEST(GuardedStepsTest, FailedTestLetsItsBlockRun) {
  RecordingLog log;
  GuardedSteps steps(&log, "Tag", "Op error ", ":");
  // Test returns true when its predicate throws, so the block it guards still runs; otherwise it
  // returns the predicate's own result.
  EXPECT_TRUE(steps.Test("is appointment", []() -> bool { throw std::runtime_error("dead item"); }));
  EXPECT_FALSE(steps.Test("is mail", [] { return false; }));
  EXPECT_EQ(log.lines, std::vector<std::string>{"Tag Op error dead item:is appointment"});
}

TEST(GuardedStepsTest, LabelCarriesOverAndSharedLabelIsWrittenInPlace) {
  RecordingLog log;
  std::string label;
  GuardedSteps steps(&log, "Tag", "Op error ", " ", label);
  // Run with a label writes that label into the shared string; a later Run without one reports it.
  steps.Run("first", [] {});
  EXPECT_EQ(label, "first");
  steps.Run(Fail);
  EXPECT_EQ(log.lines.back(), "Tag Op error refused first");
}

TEST(GuardedStepsTest, AttemptReportsTheFailureWithoutALine) {
  RecordingLog log;
  GuardedSteps steps(&log, "Tag", "Op error ", ":");
  // Attempt records the failure's number and its "object.method: text" description but writes no
  // line.
  EXPECT_FALSE(steps.Attempt([] { platform::outlook::Raise("MailItem", "Send", "guard refused", 287); }));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(steps.failure().number, 287);
  EXPECT_EQ(steps.failure().description, "MailItem.Send: guard refused");
}

TEST(GuardedStepsTest, WithoutALogFailuresAreOnlySkipped) {
  GuardedSteps steps(nullptr, "Tag", "Op error ");
  // With a null log a throw is still caught, and a non-exception value like 42 is described as
  // "Unknown error".
  EXPECT_FALSE(steps.Run([] { throw 42; }));
  EXPECT_EQ(steps.failure().description, "Unknown error");
  steps.Trace("dropped");
}

}  // namespace
