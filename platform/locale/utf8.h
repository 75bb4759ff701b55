// UTF-8 sequences one character at a time, for every conversion of text.
#pragma once

#include <string>
#include <string_view>

namespace platform::locale {

// The replacement character, what a malformed sequence decodes to.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the sequence at `i` (REQUIRES: i < s.size()) and moves `i` past it;
// kReplacementCharacter for a malformed, overlong or surrogate sequence, of
// which one byte is passed over.
char32_t DecodeUtf8(std::string_view s, size_t& i);

// Appends the character's sequence. REQUIRES: cp <= 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform::locale
