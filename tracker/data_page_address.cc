#include "tracker/data_page_address.h"

#include <sstream>

TV_VERSION_RECORD(data_page_address_cc)

#ifndef TV_TALLYNET_HOST
#define TV_TALLYNET_HOST "tallynet.invalid"
#endif

namespace tracker {
namespace {

bool mustEscape(unsigned char c) {
  if (c <= 32 || c >= 127) return true;  // controls, blank, DEL and 8-bit bytes
  switch (c) {
    case '"': case '#': case '$': case '%': case '&': case '+': case ',': case '/':
    case ':': case ';': case '<': case '=': case '>': case '?': case '@':
    case '[': case '\\': case ']': case '^': case '`':
    case '{': case '|': case '}': case '~':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string defaultDataPageAddress() { return std::string("https://") + TV_TALLYNET_HOST + "/data/"; }

void urlEscape(unsigned char byte, std::ostream& out) {
  static const char kHex[] = "0123456789ABCDEF";
  if (mustEscape(byte)) {
    out << '%' << kHex[byte >> 4] << kHex[byte & 0xF];
  } else {
    out << static_cast<char>(byte);
  }
}

std::optional<std::string> dataPageAddress(const std::string& displayUrl, const std::string& userId) {
  const size_t placeholder = displayUrl.find("%s");
  if (placeholder == std::string::npos) return displayUrl;
  if (userId.empty()) return std::nullopt;
  std::ostringstream out;
  out << displayUrl.substr(0, placeholder);
  for (unsigned char c : userId) urlEscape(c, out);
  out << displayUrl.substr(placeholder + 2);
  return out.str();
}

}  // namespace tracker
