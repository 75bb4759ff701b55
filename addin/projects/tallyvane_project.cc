/*
 * Holds one project's name, precedence, billable flag and three rules. Each rule is kept as typed
 * text beside a KeywordRule that is rebuilt whenever the text is set. Matching folds the text's
 * case and asks those KeywordRules: a subject must hit the subject keywords and miss the
 * not-subject ones. The Append methods add a keyword only when the result still reads as the old
 * keywords plus the new one. After Terminate the setters do nothing and the matches answer false.
 */
#include "addin/projects/tallyvane_project.h"

#include <algorithm>

#include "platform/locale/case_fold.h"

namespace {

// The pieces that carry a keyword: empty and blank pieces match nothing.
std::vector<std::string> KeywordPieces(const std::vector<std::string>& pieces) {
  // Only pieces that are blank after trimming are dropped; the kept ones stay untrimmed, so they
  // compare exactly as split.
  std::vector<std::string> kept;
  for (const std::string& piece : pieces) {
    if (!TrimSpaces(piece).empty()) kept.push_back(piece);
  }
  return kept;
}

}  // namespace

void TallyvaneProject::Initialize(LogSink* LogObj, const std::string& name, const std::string& subjrule,
                                  const std::string& peopleRule, const std::string& notsubjrule,
                                  const std::string& precedence, bool bcmbillable) {
  mTraceInfo = "TLProject";
  mDebugLog = LogObj;
  mName = name;
  SetSubjectRule(subjrule);
  SetPeopleRule(peopleRule);
  SetNotSubjectRule(notsubjrule);
  mPrecedence = precedence;
  mBCMBillable = bcmbillable;
  if (mDebugLog != nullptr) {
    mDebugLog->Out(mTraceInfo, "Project Init: " + mName + " " + mSubjectRule + " " + mPeopleRule + " " +
                                   mNotSubjectRule + "billable? " + (mBCMBillable ? "True" : "False"));
  }
}

void TallyvaneProject::Terminate() {
  mDebugLog = nullptr;
  mSubjectRule.clear();
  mPeopleRule.clear();
  mNotSubjectRule.clear();
  mPrecedence.clear();
  terminated_ = true;
}

void TallyvaneProject::SetSubjectRule(const std::string& rule) {
  if (terminated_) return;
  mSubjectRule = rule;
  mSubjectKeywords = KeywordRule(rule, RuleKind::kSubject);
}

void TallyvaneProject::SetPeopleRule(const std::string& rule) {
  if (terminated_) return;
  mPeopleRule = rule;
  mPeopleKeywords = KeywordRule(rule, RuleKind::kPeople);
}

void TallyvaneProject::SetNotSubjectRule(const std::string& rule) {
  if (terminated_) return;
  mNotSubjectRule = rule;
  mNotSubjectKeywords = KeywordRule(rule, RuleKind::kNotSubject);
}

// Take a subject rule "alpha;beta" whose separator is ";" and the keyword "Gamma". No folded piece
// equals "gamma", and the joined "alpha;beta;Gamma" splits into alpha, beta and Gamma, so it is
// kept. "x;y" would split into two extra pieces and is refused.
bool TallyvaneProject::AppendSubjectRule(const std::string& rule) {
  if (terminated_ || rule.empty()) return false;
  const std::vector<std::string>& old_pieces = mSubjectKeywords.Pieces();
  std::string folded_rule = platform::locale::FoldCase(rule);
  if (std::any_of(old_pieces.begin(), old_pieces.end(),
                  [&](const std::string& piece) { return platform::locale::FoldCase(piece) == folded_rule; })) {
    return false;
  }
  // With no rule yet there is nothing to split against, so the keyword becomes the whole rule.
  if (mSubjectRule.empty()) {
    SetSubjectRule(rule);
    return true;
  }
  // The joined rule must split back into the old keywords and the new one
  // whole; otherwise appending would change what the rule means.
  std::string joined = mSubjectRule + RuleSeparator(mSubjectRule) + rule;
  std::vector<std::string> expected = KeywordPieces(old_pieces);
  expected.push_back(rule);
  if (KeywordPieces(SplitRule(joined, RuleKind::kSubject)) != expected) return false;
  SetSubjectRule(joined);
  return true;
}

void TallyvaneProject::AppendPeopleRule(const std::string& rule) {
  if (terminated_ || rule.empty()) return;
  const std::vector<std::string>& pieces = mPeopleKeywords.Pieces();
  // Duplicates are compared exactly, so "Ann" after "ann" is still added; the join is always ";".
  if (std::find(pieces.begin(), pieces.end(), rule) != pieces.end()) return;
  SetPeopleRule(mPeopleRule.empty() ? rule : mPeopleRule + ";" + rule);
}

bool TallyvaneProject::isSubjectMatch(const std::string& subject) const {
  return IsFoldedSubjectMatch(platform::locale::FoldCase(subject));
}

bool TallyvaneProject::IsFoldedSubjectMatch(std::string_view folded_subject) const {
  if (terminated_) return false;
  return mSubjectKeywords.Matches(folded_subject) && !mNotSubjectKeywords.Matches(folded_subject);
}

bool TallyvaneProject::isPeopleMatch(const std::string& people) const {
  if (terminated_) return false;
  return mPeopleKeywords.Matches(platform::locale::FoldCase(people));
}
