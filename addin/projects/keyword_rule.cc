#include "addin/projects/keyword_rule.h"

#include <algorithm>

#include "platform/locale/case_fold.h"

namespace {

constexpr char kQuote = '"';

bool BeginsWithQuote(std::string_view s) { return !s.empty() && s.front() == kQuote; }
bool EndsWithQuote(std::string_view s) { return !s.empty() && s.back() == kQuote; }

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Joins a quoted phrase that the split cut in two: an opening piece (a
// leading mark without a trailing one) directly followed by a piece with a
// trailing mark. A not-subject rule does not let a piece that also begins
// with a mark close the phrase, so "x, "y" stays two phrases there.
void RejoinQuotedPhrases(std::vector<std::string>& pieces, char separator, RuleKind kind) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t open = kNone;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = TrimSpaces(pieces[i]);
    if (piece.find(kQuote) == std::string_view::npos) continue;
    bool begins = BeginsWithQuote(piece);
    bool ends = EndsWithQuote(piece);
    if (begins && !ends) {
      open = i;
    } else if (ends && open != kNone && open + 1 == i && (kind == RuleKind::kSubject || !begins)) {
      pieces[open] += separator;
      pieces[open] += pieces[i];
      pieces[i].clear();
      open = kNone;
    }
  }
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsSemiColonSeparator(std::string_view rule) {
  // Quoted parts are paired in order and left out; a last mark without a
  // partner, and the text after it, count.
  bool semicolon = false;
  bool inside = false;
  size_t last_open = std::string_view::npos;
  bool semicolon_after_open = false;
  bool comma_after_open = false;
  for (size_t i = 0; i < rule.size(); ++i) {
    char c = rule[i];
    if (c == kQuote) {
      inside = !inside;
      if (inside) {
        last_open = i;
        semicolon_after_open = comma_after_open = false;
      }
      continue;
    }
    if (inside) {
      semicolon_after_open |= c == ';';
      comma_after_open |= c == ',';
    } else if (c == ',') {
      return false;
    } else if (c == ';') {
      semicolon = true;
    }
  }
  if (inside && last_open != std::string_view::npos) {
    // The unpaired mark opens nothing: what follows it counts as outside.
    if (comma_after_open) return false;
    semicolon |= semicolon_after_open;
  }
  return semicolon;
}

char RuleSeparator(std::string_view rule) { return IsSemiColonSeparator(rule) ? ';' : ','; }

std::vector<std::string> SplitRule(std::string_view rule, RuleKind kind) {
  if (kind == RuleKind::kPeople) return SplitAt(rule, ';');
  char separator = RuleSeparator(rule);
  std::vector<std::string> pieces = SplitAt(rule, separator);
  RejoinQuotedPhrases(pieces, separator, kind);
  return pieces;
}

KeywordRule::KeywordRule(std::string_view rule, RuleKind kind) : pieces_(SplitRule(rule, kind)) {
  for (const std::string& piece : pieces_) {
    std::string_view trimmed = TrimSpaces(piece);
    if (trimmed.empty()) continue;
    Keyword keyword;
    if (BeginsWithQuote(trimmed) || EndsWithQuote(trimmed)) {
      keyword.phrase = true;
      if (BeginsWithQuote(trimmed)) trimmed.remove_prefix(1);
      if (EndsWithQuote(trimmed)) trimmed.remove_suffix(1);
      keyword.text = platform::locale::FoldCase(trimmed);
    } else {
      // Words at single spaces; an empty word (two spaces in a row) is
      // found in any non-empty text, so it adds nothing to the test.
      for (std::string& word : SplitAt(platform::locale::FoldCase(trimmed), ' ')) {
        if (!word.empty()) keyword.words.push_back(std::move(word));
      }
    }
    keywords_.push_back(std::move(keyword));
  }
}

bool KeywordRule::Matches(std::string_view folded_text) const {
  if (folded_text.empty()) return false;
  auto found = [&](const std::string& part) { return folded_text.find(part) != std::string_view::npos; };
  return std::any_of(keywords_.begin(), keywords_.end(), [&](const Keyword& k) {
    return k.phrase ? found(k.text) : std::all_of(k.words.begin(), k.words.end(), found);
  });
}
