// The simple case folding table: each code point that folds, ascending, with
// the one code point it folds to. Generated (case_fold_table.cc).
#pragma once

#include <cstddef>

namespace platform::locale {

struct CaseFoldPair {
  char32_t from;
  char32_t to;
};

extern const CaseFoldPair kCaseFoldPairs[];
extern const size_t kCaseFoldPairCount;

}  // namespace platform::locale
