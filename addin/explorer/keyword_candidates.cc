/*
 * Builds the entries of an activity window's keyword dropdown and the rule text saved from a
 * chosen keyword. Text is read as UTF-8: SequenceLength steps over one character, taking a single
 * byte for any malformed or cut-off sequence. Utf8Left and Utf8Length count characters with it, so
 * a cut never splits a sequence. DescriptionWithoutPeople drops the " - people" tail from a
 * description, and KeywordCandidates lists that description, the quoted application and each
 * person ahead of the placeholder.
 */
#include "addin/explorer/keyword_candidates.h"

#include <algorithm>

namespace {

// Candidates are cut to this many characters, not bytes.
constexpr size_t kCandidateCharacters = 60;
constexpr std::string_view kPeopleSeparator = " - ";

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The byte length of the sequence that starts at `text[at]`: its lead byte's
// length when all its continuation bytes follow, else 1.
size_t SequenceLength(std::string_view text, size_t at) {
  // For example, lead 0xE2 gives 3 and needs two continuation bytes. Stray continuation bytes
  // (0x80-0xBF) and leads of 0xF8 and above count as 1.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A sequence cut off by the end of the text counts as a single byte.
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuationByte(static_cast<unsigned char>(text[at + i]))) return 1;
  }
  return length;
}

void RemoveAll(std::string& text, const std::string& what) {
  // The search resumes at the erase point, so "a - Bob - Bob" loses both " - Bob" parts.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // Only spaces and tabs are trimmed.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string Utf8Left(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; count < characters && at < text.size(); ++count) at += SequenceLength(text, at);
  return std::string(text.substr(0, at));
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += SequenceLength(text, at)) ++count;
  return count;
}

// "Review - Ann" with people "Ann" gives "Review". When the full tail is absent, people minus its
// last character is tried, so "Plan - Jo" with "Joe" gives "Plan".
std::string DescriptionWithoutPeople(const std::string& description, const std::string& people) {
  std::string result = description;
  if (people.empty()) return result;
  const std::string suffix = std::string(kPeopleSeparator) + people;
  if (result.find(suffix) != std::string::npos) {
    RemoveAll(result, suffix);
    return result;
  }
  // A one-character people text would shorten to " - " alone and strip
  // every separator of the description.
  const size_t length = Utf8Length(people);
  if (length < 2) return result;
  const std::string shortened = std::string(kPeopleSeparator) + Utf8Left(people, length - 1);
  if (result.find(shortened) != std::string::npos) RemoveAll(result, shortened);
  return result;
}

std::vector<std::string> KeywordCandidates(const std::string& description, const std::string& application,
                                           const std::string& people, const std::string& placeholder) {
  std::vector<std::string> entries;
  if (!description.empty()) {
    entries.push_back(Utf8Left(DescriptionWithoutPeople(description, people), kCandidateCharacters));
  }
  if (!application.empty()) entries.push_back("\"" + Utf8Left(application, kCandidateCharacters) + "\"");
  size_t start = 0;
  // Splits people on ';' and skips empty pieces without trimming them. "Ann;;Bob" traces to end 3
  // ("Ann"), end 4 (empty, skipped) and end 8 ("Bob"), then start 9 passes size 8 and the loop
  // stops.
  while (start <= people.size() && !people.empty()) {
    const size_t end = std::min(people.find(';', start), people.size());
    if (end > start) entries.push_back(people.substr(start, end - start));
    start = end + 1;
  }
  entries.push_back(placeholder);
  return entries;
}

// A keyword of '  "Word ' becomes '"Word"'. A lone '"' opens but cannot close (size 1), so it
// becomes '""', which MatchesEverything then rejects.
std::string KeywordRule(const std::string& keyword) {
  std::string rule = TrimBlanks(keyword);
  const bool opens = !rule.empty() && rule.front() == '"';
  const bool closes = rule.size() > 1 && rule.back() == '"';
  if (opens && !closes) rule += '"';
  if (closes && !opens) rule.insert(rule.begin(), '"');
  return rule;
}

// This is also true for an empty rule.
bool MatchesEverything(const std::string& rule) { return rule.find_first_not_of(" \t\"") == std::string::npos; }
