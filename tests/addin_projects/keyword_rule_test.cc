#include "addin/projects/keyword_rule.h"

#include <gtest/gtest.h>

#include "addin/projects/tallyvane_project.h"

namespace {

// Q stands for one double quotation mark, as the rule texts below are
// easier to read that way.
std::string Q(std::string text) {
  for (char& c : text) {
    if (c == 'Q') c = '"';
  }
  return text;
}

TEST(KeywordRuleTest, SeparatorIsSemicolonOnlyWithoutCommasOutsideQuotes) {
  struct Case {
    const char* rule;
    bool semicolon;
  } cases[] = {
      {"", false},
      {"alpha; beta", true},
      {"alpha; beta, gamma", false},
      {"Qsmith, jonesQ; budget", true},  // the comma is inside quotes
      {"Qa;bQ, c", false},
      {"Qa;bQ", false},                  // the only ";" is quoted
      {"x; Qopen, tail", false},         // an unpaired mark hides nothing
      {"x Qopen; tail", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(IsSemiColonSeparator(Q(c.rule)), c.semicolon);
  }
}

TEST(KeywordRuleTest, SplitKeepsPiecesAsWrittenAndRejoinsCutPhrases) {
  using V = std::vector<std::string>;
  struct Case {
    const char* rule;
    RuleKind kind;
    V pieces;
  } cases[] = {
      {"", RuleKind::kSubject, V{}},
      {"plan, Qannual reviewQ, budget report", RuleKind::kSubject,
       V{"plan", Q(" Qannual reviewQ"), " budget report"}},
      {"Qsmith, jonesQ, budget", RuleKind::kSubject, V{Q("Qsmith, jonesQ"), "", " budget"}},
      {"Qa, b, cQ, d", RuleKind::kSubject, V{Q("Qa"), " b", Q(" cQ"), " d"}},  // two separators: no rejoin
      {"Qx, QyQ", RuleKind::kSubject, V{Q("Qx, QyQ"), ""}},
      {"Qx, QyQ", RuleKind::kNotSubject, V{Q("Qx"), Q(" QyQ")}},
      {"a,,b", RuleKind::kSubject, V{"a", "", "b"}},
      {"ann; Qbob, x", RuleKind::kPeople, V{"ann", Q(" Qbob, x")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Q(c.rule));
    EXPECT_EQ(SplitRule(Q(c.rule), c.kind), c.pieces);
  }
}

TEST(KeywordRuleTest, SubjectMatching) {
  struct Case {
    const char* subject_rule;
    const char* not_subject_rule;
    const char* text;
    bool matches;
  } cases[] = {
      // The worked example: a word, a phrase, two words needed together.
      {"plan, Qannual reviewQ, budget report", "personal", "Word, Annual Review 2009", true},
      {"plan, Qannual reviewQ, budget report", "personal", "annual staff review", false},
      {"plan, Qannual reviewQ, budget report", "personal", "review annual", false},
      {"plan, Qannual reviewQ, budget report", "personal", "Report for the BUDGET", true},
      {"plan, Qannual reviewQ, budget report", "personal", "Excel, Budget", false},
      {"plan, Qannual reviewQ, budget report", "personal", "planning", true},
      {"plan, Qannual reviewQ, budget report", "personal", "Planning, Personal", false},
      // Separators.
      {"alpha; beta, gamma", "", "alpha beta", false},  // needs the word "alpha;"
      {"alpha; beta, gamma", "", "alpha; and beta", true},
      {"alpha; beta", "", "beta", true},
      {"Qsmith, jonesQ; budget", "", "mail to Smith, Jones", true},
      {"Qsmith, jonesQ; budget", "", "smith jones", false},
      {"Qa;bQ, c", "", "xa;by", true},
      // Unbalanced and empty marks.
      {"Qa, b, cQ, d", "", "just d", true},
      {"Qa, b, cQ, d", "", "c", true},
      {"abcQ", "", "xABCx", true},
      {"Q", "", "anything", true},
      {"QQ", "", "anything", true},
      {"Q", "", "", false},
      // The rejoined phrase keeps the comma, the space and the middle mark.
      {"Qx, QyQ", "", "x, \"y", true},
      {"Qx, QyQ", "", "x y", false},
      // As a not-subject rule the same text excludes x and y apart.
      {"report", "Qx, QyQ", "report y", false},
      {"report", "Qx, QyQ", "report z", true},
      // Words in any order, inside longer words; empty words and pieces.
      {"review  code", "", "Codereviews", true},
      {"a,,b", "", "b", true},
      {", ,", "", "anything", false},
      {"", "", "anything", false},
      {"budget", "", "", false},
      // Case beyond ASCII.
      {"ÄRGER, Qστο σπίτιQ", "", "viel ärger", true},
      {"Qστο σπίτιQ", "", "ΣΤΟ ΣΠΊΤΙ", true},
      {"straße", "", "STRASSE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Q(c.subject_rule) + " / " + Q(c.not_subject_rule) + " / " + c.text);
    TallyvaneProject project;
    project.Initialize(nullptr, "P", Q(c.subject_rule), "", Q(c.not_subject_rule), "2", false);
    EXPECT_EQ(project.isSubjectMatch(c.text), c.matches);
  }
}

TEST(KeywordRuleTest, PeopleRuleSplitsAtSemicolonsOnly) {
  TallyvaneProject project;
  project.Initialize(nullptr, "P", "", "ann@example.com; Bob Smith, Jr", "", "2", false);
  EXPECT_TRUE(project.isPeopleMatch("ANN@example.com"));
  EXPECT_TRUE(project.isPeopleMatch("smith, jr. bob"));
  EXPECT_FALSE(project.isPeopleMatch("bob"));
  EXPECT_FALSE(project.isPeopleMatch(""));
  EXPECT_FALSE(project.isSubjectMatch("ann@example.com"));  // an empty subject rule never matches
}

}  // namespace
