#include "addin/reports/address_list.h"

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<std::string> AddressesOf(const std::string& text) {
  std::vector<std::string> addresses;
  std::string piece;
  bool quoted = false, bracketed = false;
  const auto take = [&] {
    if (std::string address = Trimmed(piece); !address.empty()) addresses.push_back(std::move(address));
    piece.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      piece += c;
      piece += text[++i];
      continue;
    }
    if (c == '"' && !bracketed) quoted = !quoted;
    if (!quoted && c == '<') bracketed = true;
    if (!quoted && c == '>') bracketed = false;
    // A comma after a name that has no address yet is the name's own, as
    // the mail program writes "Doe, Ann <a@b.org>" unquoted.
    const bool separates =
        c == ';' || (c == ',' && (piece.find('@') != std::string::npos || Trimmed(piece).empty()));
    if (separates && !quoted && !bracketed) {
      take();
      continue;
    }
    piece += c;
  }
  take();
  return addresses;
}
