#include "common/log_text.h"

#include "platform/locale/utf8.h"

namespace log_text {

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size();) {
    // A run of printable ASCII, most of any line, goes out at once.
    size_t plain = i;
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 &&
           static_cast<unsigned char>(text[plain]) < 0x7F) {
      ++plain;
    }
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // The C1 controls (U+0080 to U+009F, NEL among them) are controls too.
      const platform::locale::Utf8Char decoded = platform::locale::DecodeUtf8At(text, i);
      const size_t length = decoded.code_point >= 0x80 && decoded.code_point <= 0x9F ? 0 : decoded.length;
      if (length != 0) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    // A control byte, or one of a control or of a sequence that is not UTF-8.
    switch (byte) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    ++i;
  }
}

}  // namespace log_text
