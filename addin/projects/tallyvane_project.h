// One project of the project store: a name, a precedence text ("1" High,
// "2" Medium, "3" Low), a billable flag and three keyword rules (subject,
// not-subject, people), each held as typed and as split keywords. A
// project knows nothing of the store, the registry or Outlook; the project
// manager owns it and asks it whether a text belongs to it.
//
// After Terminate every operation gives its empty result. Outlook's thread
// only.
#pragma once

#include <string>
#include <string_view>

#include "addin-shared/log_sink.h"
#include "addin/projects/keyword_rule.h"

class TallyvaneProject {
 public:
  // Keeps the log; stores the name (never changed later), the three rules,
  // the precedence text as given and the flag.
  void Initialize(LogSink* LogObj, const std::string& name, const std::string& subjrule,
                  const std::string& peopleRule, const std::string& notsubjrule,
                  const std::string& precedence, bool bcmbillable);
  // Empties the rule texts and the precedence and lets go of the log.
  void Terminate();

  void SetSubjectRule(const std::string& rule);
  void SetPeopleRule(const std::string& rule);
  void SetNotSubjectRule(const std::string& rule);
  void SetPrecedence(const std::string& precedence) { if (!terminated_) mPrecedence = precedence; }
  void SetBCMBillable(bool billable) { if (!terminated_) mBCMBillable = billable; }

  // Adds `rule` as one more subject keyword, joined with the separator the
  // rule already uses. False, with nothing changed, when `rule` is empty,
  // when the rule already holds it (ignoring case), or when the joined rule
  // would not split into the old keywords plus `rule` whole (a ";" rule
  // meeting a ",", a text holding the separator).
  bool AppendSubjectRule(const std::string& rule);
  // Adds `rule` to the people rule with ";"; an empty one, or one the rule
  // holds exactly, changes nothing.
  void AppendPeopleRule(const std::string& rule);

  const std::string& GetName() const { return mName; }
  const std::string& GetSubjectRule() const { return mSubjectRule; }
  const std::string& GetPeopleRule() const { return mPeopleRule; }
  const std::string& GetNotSubjectRule() const { return mNotSubjectRule; }
  const std::string& GetPrecedence() const { return mPrecedence; }
  bool GetBCMBillable() const { return mBCMBillable; }

  // True when the subject keywords match the text and the not-subject
  // keywords do not.
  bool isSubjectMatch(const std::string& subject) const;
  // The same for a text the caller already case folded.
  bool IsFoldedSubjectMatch(std::string_view folded_subject) const;
  // True when the people keywords match the text.
  bool isPeopleMatch(const std::string& people) const;

  std::string mTraceInfo;

 private:
  LogSink* mDebugLog = nullptr;
  std::string mName;
  std::string mSubjectRule;
  std::string mPeopleRule;
  std::string mNotSubjectRule;
  std::string mPrecedence;
  bool mBCMBillable = false;
  KeywordRule mSubjectKeywords;
  KeywordRule mNotSubjectKeywords;
  KeywordRule mPeopleKeywords;
  bool terminated_ = false;
};
