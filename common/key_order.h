// The order of slot keys: byte-wise, by unsigned byte values, as
// std::string's own comparison ("AppName" < "AppType" < "EndTime" <
// "StartTime" < "appname"). Lookups take any string-like key without a copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/version.h"

TV_VERSION_RECORD(key_order_h)

namespace key_order_detail {

// The bytes at p as one number, in the machine's own order.
template <typename Word>
inline Word load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of a prefix as one number whose order is theirs: the first byte
// the most significant.
template <typename Word>
inline Word bigEndian(const char* p) {
  Word word = load<Word>(p);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if constexpr (sizeof word == 8) {
    word = __builtin_bswap64(word);
  } else {
    word = __builtin_bswap32(word);
  }
#endif
  return word;
}

}  // namespace key_order_detail

// Negative, zero or positive as a sorts before, with or after b. Keys are
// short: whole words compared inline beat a call to memcmp. The last word of
// a key may overlap the one before it: its first differing byte is still
// the first of the key, as the bytes before are equal.
inline int compareKeys(std::string_view a, std::string_view b) {
  using key_order_detail::bigEndian;
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  uint64_t wordA = 0, wordB = 0;
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      wordA = bigEndian<uint64_t>(a.data() + i);
      wordB = bigEndian<uint64_t>(b.data() + i);
      if (wordA != wordB) return wordA < wordB ? -1 : 1;
    }
    if (i < n) {
      wordA = bigEndian<uint64_t>(a.data() + n - 8);
      wordB = bigEndian<uint64_t>(b.data() + n - 8);
    }
  } else if (n >= 4) {
    wordA = uint64_t{bigEndian<uint32_t>(a.data())} << 32 | bigEndian<uint32_t>(a.data() + n - 4);
    wordB = uint64_t{bigEndian<uint32_t>(b.data())} << 32 | bigEndian<uint32_t>(b.data() + n - 4);
  } else {
    for (size_t i = 0; i < n; ++i) {
      wordA = wordA << 8 | static_cast<unsigned char>(a[i]);
      wordB = wordB << 8 | static_cast<unsigned char>(b[i]);
    }
  }
  if (wordA != wordB) return wordA < wordB ? -1 : 1;
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether two keys or values are byte for byte the same. The short texts of
// a slot compare in whole words, without a call; a longer one by memcmp.
inline bool sameText(std::string_view a, std::string_view b) {
  using key_order_detail::load;
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 32) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      if (load<uint64_t>(a.data() + i) != load<uint64_t>(b.data() + i)) return false;
    }
    return load<uint64_t>(a.data() + n - 8) == load<uint64_t>(b.data() + n - 8);
  }
  if (n >= 4) {
    return load<uint32_t>(a.data()) == load<uint32_t>(b.data()) &&
           load<uint32_t>(a.data() + n - 4) == load<uint32_t>(b.data() + n - 4);
  }
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

struct KeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return compareKeys(a, b) < 0; }
};
