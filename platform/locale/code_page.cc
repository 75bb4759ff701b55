#include "platform/locale/code_page.h"

#include <cstdint>

#include "platform/locale/locale.h"
#include "platform/locale/utf8.h"

namespace platform::locale {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones. The other
// bytes are the Latin-1 characters of the same number.
const char32_t kWestern80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool InWestern(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
  for (char32_t c : kWestern80To9F) {
    if (c != 0 && c == cp) return true;
  }
  return false;
}

}  // namespace

std::string ThroughCodePage(std::string_view text) { return ThroughCodePage(text, CurrentLocale()->code_page); }

std::string ThroughCodePage(std::string_view text, int code_page) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // ASCII is the same in every code page: a run of it is copied as it is.
    size_t ascii = i;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      out.append(text.substr(i, ascii - i));
      i = ascii;
      continue;
    }
    // A malformed, overlong or surrogate sequence: one byte becomes U+FFFD.
    Utf8Char decoded = DecodeUtf8At(text, i);
    char32_t cp = decoded.length == 0 ? kReplacement : decoded.code_point;
    i += decoded.length == 0 ? 1 : decoded.length;
    if (code_page == kCodePageWestern && !InWestern(cp)) cp = U'?';
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace platform::locale
