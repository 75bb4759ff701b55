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

// Negative, zero or positive as a sorts before, with or after b. Keys are
// short: eight bytes at a time inline beat a call to memcmp.
inline int compareKeys(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; i + 8 <= n; i += 8) {
    uint64_t wordA, wordB;
    std::memcpy(&wordA, a.data() + i, 8);
    std::memcpy(&wordB, b.data() + i, 8);
    if (wordA != wordB) return __builtin_bswap64(wordA) < __builtin_bswap64(wordB) ? -1 : 1;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct KeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return compareKeys(a, b) < 0; }
};
