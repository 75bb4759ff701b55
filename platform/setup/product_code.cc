/*
 * Checks the braced GUID shape of a product code and gives it the upper-case form used for
 * records.
 */
#include "platform/setup/product_code.h"

#include <cctype>

namespace platform::setup {

std::string ProductCode() { return NormalizedProductCode(TV_PRODUCT_CODE); }

bool IsProductCode(std::string_view text) {
  // Each 'x' needs a hexadecimal digit and every other character must match exactly; the length is
  // always 38.
  constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps negative char values away from isxdigit.
    const bool ok = kShape[i] == 'x' ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kShape[i];
    if (!ok) return false;
  }
  return true;
}

std::string NormalizedProductCode(std::string_view code) {
  std::string out(code);
  // Digits, braces and hyphens are left unchanged by toupper.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform::setup
