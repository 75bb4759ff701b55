/*
 * Turns recorded values into stable text lines. OneLine escapes control bytes, DateText renders a
 * date in a fixed pattern independent of locale, and WriteTable lines up columns. All three return
 * or write plain strings, with no state kept between calls.
 */
#include "platform/host/text_table.h"

#include <algorithm>
#include <cstdio>

namespace platform::host {

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // Other control bytes and DEL become \x with two upper-case hex digits. Bytes of 0x80 and
        // above pass unchanged because c is unsigned.
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string DateText(platform::locale::Date date) {
  if (date == 0) return "";
  platform::locale::DateParts p = platform::locale::Split(date);
  char text[32];
  // 09:30:00 prints as "09:30", while 09:30:05 prints with its seconds.
  if (p.second != 0) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
  }
  return text;
}

void WriteTable(std::ostream& out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths(header.size());
  auto widen = [&](const std::vector<std::string>& row) {
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  };
  widen(header);
  for (const auto& row : rows) widen(row);
  auto write = [&](const std::vector<std::string>& row) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Every column but a row's last is padded to its width plus two spaces. With widths 6 and 4,
      // "ab" is followed by six blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    // Drops blanks left by empty trailing cells. When the whole line is blank, npos + 1 wraps to 0
    // and clears it.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  };
  write(header);
  for (const auto& row : rows) write(row);
}

}  // namespace platform::host
