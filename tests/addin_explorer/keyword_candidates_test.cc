/*
 * Tests the string helpers behind the activity window's keyword list. DescriptionWithoutPeople
 * removes the " - people" suffix from a description, KeywordCandidates builds the list offered in
 * the description combo, and Utf8Left and Utf8Length count in UTF-8 characters. KeywordRule turns
 * a typed keyword into a stored rule, which MatchesEverything then flags when it would match any
 * activity.
 */
#include "addin/explorer/keyword_candidates.h"

#include <gtest/gtest.h>

namespace {

// Passed in by the caller and expected as the last entry of every list.
const std::string kPlaceholder = "<word or phrase to match an activity to this project>";

// The suffix searched is " - " followed by the people text. If that is not found, the people text
// one character shorter is tried: "Ann;Bob;" matches " - Ann;Bob". "Zoë" shortened drops "ë"
// whole, leaving "Zo".
TEST(KeywordCandidatesTest, DescriptionLosesThePeopleSuffix) {
  struct Case {
    const char* description;
    const char* people;
    const char* expected;
  } cases[] = {
      {"Budget.doc - Ann Lee", "Ann Lee", "Budget.doc"},
      {"Re: plan - Ann;Bob - Ann;Bob", "Ann;Bob", "Re: plan"},  // every occurrence goes
      // The stored people text has a trailing ";" that the description lacks.
      {"Re: plan - Ann;Bob", "Ann;Bob;", "Re: plan"},
      // One character would shorten to " - " alone and strip every separator.
      {"Draft - final - v2", "X", "Draft - final - v2"},
      {"Draft - final", "", "Draft - final"},
      {"Notes", "Ann", "Notes"},
      // The shortened search drops a whole character, never part of one.
      {"Plan - Zoë", "Zoë;", "Plan"},
      {"Plan - Zo", "Zoë", "Plan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(DescriptionWithoutPeople(c.description, c.people), c.expected);
  }
}

TEST(KeywordCandidatesTest, ListOffersDescriptionApplicationPeopleAndPlaceholder) {
  EXPECT_EQ(KeywordCandidates("Budget.doc - Ann;Bob", "Microsoft Word", "Ann;Bob;", kPlaceholder),
            (std::vector<std::string>{"Budget.doc", "\"Microsoft Word\"", "Ann", "Bob", kPlaceholder}));
  // Empty inputs add no entries at all: no empty description, no quoted empty application, no
  // empty person.
  EXPECT_EQ(KeywordCandidates("", "", "", kPlaceholder), (std::vector<std::string>{kPlaceholder}));
  // Empty segments between ";" are skipped, and an empty application adds no quoted entry.
  EXPECT_EQ(KeywordCandidates("x", "", ";;Ann;", kPlaceholder), (std::vector<std::string>{"x", "Ann", kPlaceholder}));
}

// 70 ASCII characters are cut to 60. 70 two-byte "é" are also cut to 60 characters, which is 120
// bytes, plus the two quote bytes.
TEST(KeywordCandidatesTest, LongTextsAreCutToSixtyCharacters) {
  const std::string ascii(70, 'a');
  std::string accented;
  for (int i = 0; i < 70; ++i) accented += "é";
  auto entries = KeywordCandidates(ascii, accented, "", kPlaceholder);
  EXPECT_EQ(entries[0], std::string(60, 'a'));
  EXPECT_EQ(Utf8Length(entries[1]), 62u);  // 60 characters and the quotes
  EXPECT_EQ(entries[1].size(), 2u + 120u);
  // "€" is three bytes, so the count is in characters: three characters give the five bytes of
  // "ab€".
  EXPECT_EQ(Utf8Left("ab€cd", 3), "ab€");
  // Asking for more characters than the string has returns it whole.
  EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

// Surrounding spaces are trimmed, and a quote at only one end gets its partner at the other. A
// rule of nothing, or of only quotes around nothing or spaces, matches everything.
TEST(KeywordCandidatesTest, KeywordsBecomeRules) {
  struct Case {
    const char* keyword;
    const char* rule;
    bool matches_everything;
  } cases[] = {
      {"  budget  ", "budget", false},
      {"\"Microsoft Word\"", "\"Microsoft Word\"", false},
      {"\"annual plan", "\"annual plan\"", false},
      {"annual plan\" ", "\"annual plan\"", false},
      {"plain words", "plain words", false},
      {"   ", "", true},
      {"\"", "\"\"", true},
      {" \" \" ", "\" \"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    const std::string rule = KeywordRule(c.keyword);
    EXPECT_EQ(rule, c.rule);
    EXPECT_EQ(MatchesEverything(rule), c.matches_everything);
  }
}

}  // namespace
