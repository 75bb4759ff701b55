/*
 * Tests TallyvaneProject without a hub. Initialize takes an optional log, then the name, the
 * subject rule, the people rule, a fourth text, the precedence text and the billable flag. The
 * tests check the getters, the trace line, how subject and people rules grow by appending, and
 * what a project answers once Terminate has run.
 */
#include "addin/projects/tallyvane_project.h"

#include <gtest/gtest.h>

#include "tests/addin_shared/recording_log.h"

namespace {

TEST(TallyvaneProjectTest, InitializeKeepsTextsAsGivenAndTraces) {
  RecordingLog log;
  TallyvaneProject project;
  project.Initialize(&log, "Acme", "budget", "ann", "personal", "7", true);
  EXPECT_EQ(project.GetName(), "Acme");
  EXPECT_EQ(project.GetPrecedence(), "7");
  EXPECT_TRUE(project.GetBCMBillable());
  EXPECT_EQ(log.lines, std::vector<std::string>{"TLProject Project Init: Acme budget ann personalbillable? True"});
}

// A subject rule is a list of keywords split on its own separator: a comma, or ";" when the rule
// already uses one. An append fails when the keyword is already there as split, ignoring case,
// when it is empty, when it holds the separator outside quotes, or when it would close an open
// quoted phrase. For example "alpha; beta" + "gamma" gives "alpha; beta;gamma".
TEST(TallyvaneProjectTest, AppendSubjectRule) {
  struct Case {
    const char* rule;
    const char* appended;
    bool result;
    const char* after;
  } cases[] = {
      {"", "budget", true, "budget"},
      {"plan", "", false, "plan"},
      {"plan, budget", " budget", false, "plan, budget"},        // the keyword as split
      {"plan, budget", " BUDGET", false, "plan, budget"},        // ignoring case
      {"plan, budget", "budget", true, "plan, budget,budget"},   // other spaces: another keyword
      {"plan", "\"Q3 report.xls\"", true, "plan,\"Q3 report.xls\""},
      {"alpha; beta", "gamma", true, "alpha; beta;gamma"},       // the rule's own separator
      {"alpha; beta", "\"Smith, Jones.doc\"", true, "alpha; beta;\"Smith, Jones.doc\""},
      {"alpha; beta", "x, y", false, "alpha; beta"},             // would turn the rule into a "," rule
      {"plan", "a, b.doc", false, "plan"},                       // holds the separator
      {"plan", "\"a, b.doc\"", true, "plan,\"a, b.doc\""},       // rejoined: the empty half does not count
      {"\"open", "x\"", false, "\"open"},                        // would close the open phrase
  };
  // Each case starts from a fresh project, so no append carries over into the next case.
  for (const Case& c : cases) {
    // Names the failing rule and appended text in the test output.
    SCOPED_TRACE(std::string(c.rule) + " + " + c.appended);
    TallyvaneProject project;
    // A null log is accepted.
    project.Initialize(nullptr, "P", c.rule, "", "", "2", false);
    EXPECT_EQ(project.AppendSubjectRule(c.appended), c.result);
    EXPECT_EQ(project.GetSubjectRule(), c.after);
  }
}

TEST(TallyvaneProjectTest, AppendPeopleRuleJoinsWithSemicolons) {
  TallyvaneProject project;
  project.Initialize(nullptr, "P", "", "", "", "2", false);
  project.AppendPeopleRule("ann");
  project.AppendPeopleRule("bob");
  project.AppendPeopleRule("ann");
  project.AppendPeopleRule("");
  // The repeated "ann" and the empty name add nothing.
  EXPECT_EQ(project.GetPeopleRule(), "ann;bob");
  // People matching ignores case.
  EXPECT_TRUE(project.isPeopleMatch("BOB"));
}

TEST(TallyvaneProjectTest, TerminatedProjectAnswersEmpty) {
  RecordingLog log;
  TallyvaneProject project;
  project.Initialize(&log, "Acme", "budget", "ann", "", "1", false);
  project.Terminate();
  // Cleared so that only what follows the first Terminate is checked.
  log.lines.clear();
  EXPECT_EQ(project.GetName(), "Acme");
  EXPECT_EQ(project.GetSubjectRule(), "");
  EXPECT_EQ(project.GetPrecedence(), "");
  EXPECT_FALSE(project.isSubjectMatch("budget"));
  EXPECT_FALSE(project.isPeopleMatch("ann"));
  EXPECT_FALSE(project.AppendSubjectRule("x"));
  // A second Terminate writes nothing to the log.
  project.Terminate();
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
