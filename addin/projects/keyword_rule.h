// A project's keyword rule: the text the user typed, split into keywords
// once when it is set, and the test of one text against them.
//
// A subject or not-subject rule separates its keywords with ",", or with
// ";" when, outside quoted parts, it holds a ";" and no ",". A quoted
// phrase that the split cut in two is joined again. A keyword that begins
// or ends with a double quotation mark is a phrase, found as a whole; any
// other needs each of its space-separated words somewhere in the text, in
// any order, also inside longer words. A people rule is split at every
// ";" with no quote handling. Case is ignored by simple case folding: the
// keywords are folded here, the text by the caller (once per activity).
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class RuleKind { kSubject, kNotSubject, kPeople };

// True when the rule separates its keywords with ";".
bool IsSemiColonSeparator(std::string_view rule);

// The separator a rule uses: ";" or ",".
char RuleSeparator(std::string_view rule);

// The one splitter: the rule's pieces exactly as split, spaces kept, empty
// pieces included (an empty piece of the rule, or the second half of a
// rejoined phrase). An empty text gives no pieces.
std::vector<std::string> SplitRule(std::string_view rule, RuleKind kind);

// `text` without leading and trailing blanks (spaces only).
std::string_view TrimSpaces(std::string_view text);

class KeywordRule {
 public:
  KeywordRule() = default;
  KeywordRule(std::string_view rule, RuleKind kind);

  // The pieces of SplitRule.
  const std::vector<std::string>& Pieces() const { return pieces_; }
  // True when some keyword occurs in `folded_text` (already case folded).
  // An empty text, an empty rule and a rule of empty keywords never match.
  bool Matches(std::string_view folded_text) const;

 private:
  // A keyword ready for matching: folded, marks and blanks removed.
  struct Keyword {
    bool phrase = false;
    std::string text;                // the phrase (may be empty: found in any text)
    std::vector<std::string> words;  // the words, empty words dropped
  };

  std::vector<std::string> pieces_;
  std::vector<Keyword> keywords_;
};
