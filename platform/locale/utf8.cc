/*
 * Decodes and encodes single UTF-8 code points. The decoder returns length 0 for any malformed
 * sequence at the position.
 */
#include "platform/locale/utf8.h"

namespace platform::locale {

Utf8Char DecodeUtf8At(std::string_view s, size_t i) {
  // `i` must index a byte of `s`; it is read before any bounds check.
  unsigned char lead = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: 0xC3 has top bits 110, so 2 bytes. A continuation byte or an
  // invalid lead gives 0.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > s.size()) return {};
  // Keeps the payload bits of the lead: for length 2, 0xFF >> 3 is the mask 0x1F.
  char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next >> 6) != 0x2) return {};
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // This rejects overlong forms by the minimum per length (C0 80 decodes to 0, which is below
  // 0x80), values past U+10FFFF, and surrogates.
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace platform::locale
