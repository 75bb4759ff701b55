/*
 * Checks how PlayScript and RunInteractive drive a HostSession and what they return. A script is
 * parsed whole before anything runs. It then stops at the first failing step with exit code 1 and
 * a "line N:" message on the error stream. '!' inverts a step's outcome, and later holds a command
 * until the pump that closes the next step. The interactive loop reports each error, keeps reading
 * until quit, and returns 1 if any line failed.
 */
#include "platform/host/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/host/host_session.h"
#include "temp_system_root.h"

namespace platform::host {
namespace {

class ScriptRunnerTest : public ::testing::Test {
 protected:
  // Plays `script`; returns the exit code, output in out_ and errors in err_.
  int Play(const std::string& script) {
    // Each Play builds a fresh session that writes its output to out_, while err_ collects the
    // runner's messages. Both streams outlive the call and are not cleared between plays.
    HostSession host(HostOptions{}, out_);
    std::istringstream in(script);
    return PlayScript(host, in, err_);
  }

  testing::TempSystemRoot root_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ScriptRunnerTest, AnExpectedFailureIsPrintedAndTheScriptGoesOn) {
  // 0m is refused as a span, so the '!' line counts as a success. Its message goes to out_
  // prefixed with its line, and the next line still runs.
  EXPECT_EQ(Play("! clock advance 0m\nhelp pump\n"), 0) << err_.str();
  EXPECT_EQ(out_.str().rfind("line 1: failed as expected: clock advance: \"0m\" is not", 0), 0u) << out_.str();
  EXPECT_NE(out_.str().find("deliver every queued event"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ScriptRunnerTest, AFailingLineStopsTheScriptNamingItsLine) {
  EXPECT_EQ(Play("help pump\n\nclock advance soon\nhelp quit\n"), 1);
  EXPECT_EQ(err_.str().rfind("line 3: clock advance: ", 0), 0u) << err_.str();
  EXPECT_EQ(out_.str().find("shut down"), std::string::npos) << "line 4 ran";
}

TEST_F(ScriptRunnerTest, ALineThatShouldFailButDoesNotIsAnError) {
  EXPECT_EQ(Play("! help pump\n"), 1);
  EXPECT_EQ(err_.str(), "line 1: help succeeded but was expected to fail\n");
}

TEST_F(ScriptRunnerTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
  EXPECT_EQ(Play("help pump\ndump\n"), 1);
  EXPECT_EQ(err_.str().rfind("line 2: dump takes 1 argument, got 0", 0), 0u) << err_.str();
  EXPECT_EQ(out_.str(), "");
}

TEST_F(ScriptRunnerTest, LaterRunsAtThePumpOfTheNextStep) {
  // Held back past its own line: the next step's output comes first, then
  // the queued command at that step's closing pump.
  EXPECT_EQ(Play("later help pump\nhelp quit\n"), 0) << err_.str();
  std::string out = out_.str();
  EXPECT_LT(out.find("shut down"), out.find("deliver every queued event")) << out;
}

TEST_F(ScriptRunnerTest, AQueuedCommandThatFailsFailsTheStepThatPumpedIt) {
  EXPECT_EQ(Play("later clock advance never\npump\nhelp pump\n"), 1);
  EXPECT_EQ(err_.str().rfind("line 1: clock advance: ", 0), 0u) << err_.str();
  EXPECT_EQ(out_.str(), "") << "the script stopped at the pump on line 2";

  // Swapping with a fresh stream empties err_, so the next check sees only its own messages.
  std::ostringstream().swap(err_);
  // With '!' the held command carries the expected failure, so the same failure at the pump is a
  // success and play returns 0.
  EXPECT_EQ(Play("! later clock advance never\npump\n"), 0) << err_.str();
}

TEST_F(ScriptRunnerTest, LinesAfterQuitAreAnError) {
  EXPECT_EQ(Play("quit\nhelp pump\n"), 1);
  EXPECT_EQ(err_.str(), "line 2: the session has already quit\n");
}

TEST_F(ScriptRunnerTest, InteractiveLinesReportErrorsAndGoOnAndTheResultSaysSo) {
  auto run = [&](const std::string& lines) {
    HostSession host(HostOptions{}, out_);
    std::istringstream in(lines);
    return RunInteractive(host, in, err_, false);
  };
  EXPECT_EQ(run("frob\nhelp pump\nquit\nhelp quit\n"), 1);
  // The interactive message adds "(try help)" after the parser's reason.
  EXPECT_EQ(err_.str(), "line 1: unknown command \"frob\" (try help)\n");
  EXPECT_NE(out_.str().find("deliver every queued event"), std::string::npos);
  EXPECT_EQ(out_.str().find("shut down"), std::string::npos) << "read past quit";

  EXPECT_EQ(run("help pump\n! explorer folder Nowhere\n"), 0) << "a line that must fail and fails is no failure";
  // A comment line, a blank line and a bare start line are all accepted before help pump, and
  // nothing fails.
  EXPECT_EQ(run("# the session starts at the first command, or as it\n\nstart\nhelp pump\n"), 0) << err_.str();
}

}  // namespace
}  // namespace platform::host
