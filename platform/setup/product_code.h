// The product code: the GUID, in braces, that names this installation. It is
// a build setting (the CMake cache variable TV_PRODUCT_CODE), the same value
// the uninstaller is built with.
#pragma once

#include <string>
#include <string_view>

namespace platform::setup {

// The build's product code, in upper case.
std::string ProductCode();

// True for "{" 8-4-4-4-12 hexadecimal digits "}" (any case).
bool IsProductCode(std::string_view text);

// A product code in upper case, the form it is recorded under.
std::string NormalizedProductCode(std::string_view code);

}  // namespace platform::setup
