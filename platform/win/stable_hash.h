// FNV-1a over bytes: the same in every build and on every machine, so that
// what one program wrote down another can compare. Not a defence against a
// chosen collision; used where the bytes are not an adversary's choice.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::win {

inline constexpr uint64_t kStableHashStart = 14695981039346656037ull;

// The hash of `bytes`, continuing from `h` (feed a file in pieces).
inline uint64_t StableHash(std::string_view bytes, uint64_t h = kStableHashStart) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace platform::win
