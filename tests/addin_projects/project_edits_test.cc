/*
 * Tests the project manager's name checks, matching, listing, rule learning and registry writes
 * through a FakeProjectsHub. Each test gets a fresh fixture whose constructor has already called
 * InitProjects, so every test starts with no projects. Tests make calls one after another on the
 * same manager. They check both what the manager answers and what the "Project List" registry
 * value then holds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

class ProjectEditsTest : public AddInEnvironment {
 protected:
  ProjectEditsTest() { hub_.manager.InitProjects(); }
  void Add(const std::string& name, const std::string& subject, const std::string& precedence,
           const std::string& not_subject = "", const std::string& people = "") {
    // Arguments are name, subject, not-subject, people, precedence, billable, addOnly; an empty
    // message means the project was stored, and ASSERT stops the test on any refusal.
    ASSERT_EQ(hub_.manager.UpdateorAddProject(name, subject, not_subject, people, precedence, false, false), "");
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // With all three flags false only stored names are listed, without the "<New project..>", "No
    // Project" or "All Projects" entries.
    hub_.manager.GetProjects(names, false, false, false);
    return names;
  }
  std::string ProjectList() { return RegistryDataText(hub_.utils.GetRegistryValue("Project List")); }

  FakeProjectsHub hub_;
};

TEST_F(ProjectEditsTest, WhatProjectTakesTheFirstMatchByPrecedenceThenName) {
  // "budget.xls" matches both budget projects; "Medium one" at precedence 2 is checked before "Low
  // one" at 3, so it wins.
  Add("Low one", "budget", "3");
  Add("Medium one", "budget", "2");
  // Both review projects share precedence 1, so name order decides: "Alpha" is checked first, and
  // "REVIEW" still matches "review" regardless of case.
  Add("beta", "review", "1");
  Add("Alpha", "review", "1");
  // "Mail" has no subject rule, only a people rule, so it matches only through the people
  // argument.
  Add("Mail", "", "1", "", "ann@example.com");
  struct Case {
    const char* subject;
    const char* people;
    const char* project;
  } cases[] = {
      {"Excel, budget.xls", "", "Medium one"},
      {"Word, Code REVIEW", "", "Alpha"},
      {"Outlook, lunch", "ann@example.com", "Mail"},
      {"Outlook, lunch", "", "No Project"},  // people "" never consults a people rule
      {"", "", "No Project"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(hub_.manager.WhatProject(c.subject, c.people), c.project);
  }
  // Project name and people are both matched regardless of case; the subject is not consulted for
  // a people rule.
  EXPECT_TRUE(hub_.manager.IsProject("mail", "anything", "ANN@example.com"));
  EXPECT_TRUE(hub_.manager.IsProject("Low one", "budget", ""));
  // The reserved "No Project" answer is never itself a project.
  EXPECT_FALSE(hub_.manager.IsProject("No Project", "budget", ""));
}

// Each name goes through the validator, the full save and the rule-learning path; all three must
// agree. The reserved-name check is case-sensitive, so "no project" is accepted.
TEST_F(ProjectEditsTest, NamesAreValidatedOnEveryPathThatStoresOne) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"a|b", "Project names may not include the | character."},
      {"No Project", "Invalid project selected"},
      {"<New project..>", "Invalid project selected"},
      {"", "Invalid project selected"},
      {"  ", "Invalid project selected"},
      {"no project", ""},
      {"Acme", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hub_.manager.ValidateProject(c.name), c.message);
    EXPECT_EQ(hub_.manager.UpdateorAddProject(c.name, "x", "", "", "2", false, false), c.message);
    // Clears what the full save stored so the rule call starts from no project and returns true
    // only by adding one.
    hub_.manager.DeleteProject(c.name);
    EXPECT_EQ(hub_.manager.UpdateorAddProjectRule(c.name, "x", ""), std::string(c.message).empty());
    EXPECT_EQ(Names().size(), std::string(c.message).empty() ? 1u : 0u);
    hub_.manager.DeleteProject(c.name);
  }
  // Every accepted name was deleted again, so nothing remains in the registry list.
  EXPECT_EQ(ProjectList(), "");
}

TEST_F(ProjectEditsTest, UpdateKeepsTheStoredNameAndMovesAcrossPrecedences) {
  Add("Zulu", "", "1");
  Add("Alpha", "old", "2");
  Add("Mike", "", "2");
  // "ALPHA" updates the existing "Alpha", keeping its stored spelling. Moving it from precedence 2
  // to 1 puts it ahead of "Zulu" by name, while "Mike" stays at 2.
  ASSERT_EQ(hub_.manager.UpdateorAddProject("ALPHA", "new", "", "", "1", true, false), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Zulu", "Mike"}));
  EXPECT_EQ(ProjectList(), "Alpha|Zulu|Mike");
  EXPECT_EQ(hub_.manager.GetProjectSubRule("alpha"), "new");
  EXPECT_TRUE(hub_.manager.GetProjectBillableRule("Alpha"));
  // addOnly adds a new name like any other and leaves an existing one alone.
  ASSERT_EQ(hub_.manager.UpdateorAddProject("Alpha", "other", "", "", "3", false, true), "");
  ASSERT_EQ(hub_.manager.UpdateorAddProject("Quebec", "q", "", "", "3", false, true), "");
  EXPECT_EQ(ProjectList(), "Alpha|Zulu|Mike|Quebec");
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Alpha"), "new");
}

TEST_F(ProjectEditsTest, GetProjectsAddsTheAskedForEntries) {
  std::vector<std::string> names{"stale"};
  // An empty list with no extras gives -1 and clears the stale entry. The return value is the
  // index of the last entry, so one entry gives 0 and five give 4.
  EXPECT_EQ(hub_.manager.GetProjects(names, false, false, false), -1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(hub_.manager.GetProjects(names, false, true, false), 0);
  EXPECT_EQ(names, std::vector<std::string>{"No Project"});
  Add("b", "", "2");
  Add("a", "", "3");
  EXPECT_EQ(hub_.manager.GetProjects(names, true, true, true), 4);
  // Stored names come by precedence ("b" at 2 before "a" at 3), then the requested extras in this
  // fixed order.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "<New project..>", "No Project", "All Projects"}));
}

TEST_F(ProjectEditsTest, GettersOfAnUnknownNameGiveTheirDefaults) {
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("Nope"), "2");
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Nope"), "");
  EXPECT_EQ(hub_.manager.GetProjectNotSubRule("Nope"), "");
  EXPECT_EQ(hub_.manager.GetProjectPeopleRule("Nope"), "");
  EXPECT_FALSE(hub_.manager.GetProjectBillableRule("Nope"));
}

TEST_F(ProjectEditsTest, LearningARuleAddsOrAppends) {
  // Learning a rule for an unknown name adds the project at the default precedence "2".
  EXPECT_TRUE(hub_.manager.UpdateorAddProjectRule("Acme", "\"Q3 budget.xls\"", ""));
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("Acme"), "2");
  // The name matches regardless of case. A new rule is appended after a comma, while a rule
  // differing only in case is refused and changes nothing.
  EXPECT_TRUE(hub_.manager.UpdateorAddProjectRule("acme", "\"Plan, draft.doc\"", ""));
  EXPECT_FALSE(hub_.manager.UpdateorAddProjectRule("Acme", "\"q3 BUDGET.xls\"", ""));
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Acme"), "\"Q3 budget.xls\",\"Plan, draft.doc\"");
  // The quoted rule matches as one phrase, comma included, regardless of case.
  EXPECT_EQ(hub_.manager.WhatProject("Word, plan, draft.doc", ""), "Acme");
}

// The same text asked again after each change gets the answer of the
// projects as they now stand.
TEST_F(ProjectEditsTest, WhatProjectFollowsEveryChangeOfTheProjects) {
  const std::string subject = "Excel, budget.xls";
  auto& manager = hub_.manager;
  const struct {
    const char* change;
    std::function<void()> edit;
    const char* project;
  } steps[] = {
      {"none yet", [] {}, "No Project"},
      {"a rule learned adds its project", [&] { manager.UpdateorAddProjectRule("Acme", "budget", ""); }, "Acme"},
      {"a project of a higher precedence", [&] { Add("Zeta", "budget", "1"); }, "Zeta"},
      {"its subject rule changed", [&] { Add("Zeta", "plan", "1"); }, "Acme"},
      {"a rule learned appends", [&] { manager.UpdateorAddProjectRule("Zeta", "xls", ""); }, "Zeta"},
      {"its precedence lowered", [&] { Add("Zeta", "plan,xls", "3"); }, "Acme"},
      {"a not-subject rule", [&] { Add("Acme", "budget", "2", "xls"); }, "Zeta"},
      {"a project deleted", [&] { manager.DeleteProject("Zeta"); }, "No Project"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.edit();
    // Asking twice shows the second answer is the same as the first and reflects the latest edit.
    for (int again = 0; again < 2; ++again) EXPECT_EQ(manager.WhatProject(subject, ""), step.project);
  }
}

TEST_F(ProjectEditsTest, TerminatedManagerAnswersEmpty) {
  Add("Acme", "budget", "1");
  hub_.manager.Terminate();
  // After Terminate, lookups answer empty. The save returns no message yet stores nothing, listing
  // gives -1, and the registry keeps only "Acme".
  EXPECT_EQ(hub_.manager.WhatProject("budget", ""), "");
  EXPECT_EQ(hub_.manager.UpdateorAddProject("New", "", "", "", "2", false, false), "");
  std::vector<std::string> names;
  EXPECT_EQ(hub_.manager.GetProjects(names, true, true, true), -1);
  EXPECT_EQ(ProjectList(), "Acme");
}

}  // namespace
