#include "platform/win/registry_file.h"

#include <iconv.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "platform/win/win32_registry.h"

namespace platform::win::registry {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// `text` in another encoding; none when it does not convert whole.
std::optional<std::string> Converted(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 2 + 4, '\0');  // UTF-8 and UTF-16 grow at most twofold into each other
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* next = out.data();
  size_t out_left = out.size();
  const bool whole = iconv(cd, &in, &in_left, &next, &out_left) != static_cast<size_t>(-1) && in_left == 0;
  iconv_close(cd);
  if (!whole) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

// Windows writes the hex form of a REG_SZ value in UTF-16LE; the values
// here hold UTF-8. A terminated text goes out so, and a hex(1) list read in
// that form (even, ending in a 0000 unit) comes back as UTF-8. Files of
// earlier builds hold other hex(1) lists as the bytes they are: those read
// as they always have, and such bytes still go out so. Bytes that are not
// such text (no terminator, no UTF-8) but that hex(1) would take for
// UTF-16 go out as hex(1,bytes), read as they stand.
constexpr std::string_view kTextAsBytes = "hex(1,bytes):";

std::string TextFromHexForm(std::string list) {
  if (list.size() % 2 != 0 || !list.ends_with(std::string_view("\0\0", 2))) return list;
  return Converted("UTF-8", "UTF-16LE", list).value_or(std::move(list));
}

// The UTF-16LE form of a text, when it reads back as the very same bytes.
std::optional<std::string> HexFormOfText(const std::string& data) {
  if (data.empty() || data.back() != '\0') return std::nullopt;
  auto form = Converted("UTF-16LE", "UTF-8", data);
  if (!form || TextFromHexForm(*form) != data) return std::nullopt;
  return form;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a number of 1..8 hex digits filling all of `s`.
bool ParseHexNumber(std::string_view s, DWORD* out) {
  if (s.empty() || s.size() > 8) return false;
  DWORD v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  *out = v;
  return true;
}

// "xx,xx,..." (blanks allowed around the commas); "" is no bytes.
bool ParseHexBytes(std::string_view s, std::string* out) {
  out->clear();
  s = Trim(s);
  while (!s.empty()) {
    if (s.size() < 2 || HexDigit(s[0]) < 0 || HexDigit(s[1]) < 0) return false;
    out->push_back(static_cast<char>(HexDigit(s[0]) * 16 + HexDigit(s[1])));
    s = Trim(s.substr(2));
    if (s.empty()) break;
    if (s.front() != ',') return false;
    s = Trim(s.substr(1));
    if (s.empty()) return false;  // a trailing comma
  }
  return true;
}

// Reads a quoted text at the start of `s` (which begins with '"'); sets *rest
// to what follows the closing quote.
bool ParseQuoted(std::string_view s, std::string* out, std::string_view* rest, std::string* why) {
  out->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      *rest = s.substr(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
        *why = "only \\\\ and \\\" may follow a backslash in quoted text";
        return false;
      }
      c = s[++i];
    }
    out->push_back(c);
  }
  *why = "quoted text without its closing quote";
  return false;
}

struct Line {
  int number;
  std::string_view text;  // trimmed
};

// Splits the text into trimmed lines; fails when the last line has no break.
bool SplitLines(std::string_view text, std::vector<Line>* lines, ParseError* error) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      *error = {number, "the file is cut short: its last line has no line break"};
      return false;
    }
    lines->push_back({number, Trim(text.substr(0, end))});
    text.remove_prefix(end + 1);
  }
  return true;
}

class Parser {
 public:
  Parser(std::string_view root_name, Hive* hive) : root_name_(root_name), hive_(hive) {}

  bool Parse(const std::vector<Line>& lines, ParseError* error) {
    size_t i = 0;
    while (i < lines.size() && lines[i].text.empty()) ++i;
    if (i == lines.size()) return true;  // an empty file holds an empty hive
    if (lines[i].text != kRegFileHeader) {
      *error = {lines[i].number, "the first line is not \"" + std::string(kRegFileHeader) + "\""};
      return false;
    }
    for (++i; i < lines.size(); ++i) {
      std::string_view text = lines[i].text;
      std::string why;
      bool ok = true;
      if (text.empty() || text.front() == ';') continue;
      if (text.front() == '[') {
        ok = ParseKeyLine(text, &why);
      } else if (text.front() == '"' || text.front() == '@') {
        // A hex list may go on over following lines, each but the last
        // ending with a backslash.
        std::string joined(text);
        while (joined.back() == '\\' && IsHexData(joined) && i + 1 < lines.size()) {
          joined.pop_back();
          joined += lines[++i].text;
        }
        ok = ParseValueLine(joined, &why);
      } else {
        why = "neither a key line nor a value line";
        ok = false;
      }
      if (!ok) {
        *error = {lines[i].number, why};
        return false;
      }
    }
    return true;
  }

 private:
  static bool IsHexData(std::string_view line) {
    auto eq = line.find("=hex");
    return eq != std::string_view::npos;
  }

  bool ParseKeyLine(std::string_view text, std::string* why) {
    if (text.back() != ']' || text.size() < 2) {
      *why = "a key line must end with ']'";
      return false;
    }
    std::string_view path = text.substr(1, text.size() - 2);
    if (!path.empty() && path.front() == '-') {
      *why = "key deletions do not belong in a hive file";
      return false;
    }
    if (FoldCase(path.substr(0, root_name_.size())) != FoldCase(root_name_) ||
        (path.size() > root_name_.size() && path[root_name_.size()] != '\\')) {
      *why = "the key is not under " + std::string(root_name_);
      return false;
    }
    path.remove_prefix(std::min(path.size(), root_name_.size() + 1));
    std::vector<std::string> names;
    if (!SplitKeyPath(path, &names, why)) return false;
    key_ = &hive_->Create(path);
    return true;
  }

  bool ParseValueLine(std::string_view text, std::string* why) {
    if (key_ == nullptr) {
      *why = "a value before any key line";
      return false;
    }
    std::string name;
    std::string_view rest;
    if (text.front() == '@') {
      rest = text.substr(1);
    } else if (!ParseQuoted(text, &name, &rest, why)) {
      return false;
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') {
      *why = "'=' must follow the value name";
      return false;
    }
    rest = Trim(rest.substr(1));
    DWORD type = REG_SZ;
    std::string data;
    if (!ParseData(rest, &type, &data, why)) return false;
    key_->SetValue(name, type, std::move(data));
    return true;
  }

  static bool ParseData(std::string_view s, DWORD* type, std::string* data, std::string* why) {
    if (!s.empty() && s.front() == '"') {
      std::string_view rest;
      if (!ParseQuoted(s, data, &rest, why)) return false;
      if (!Trim(rest).empty()) {
        *why = "text after the closing quote";
        return false;
      }
      data->push_back('\0');
      *type = REG_SZ;
      return true;
    }
    if (s == "-") {
      *why = "value deletions do not belong in a hive file";
      return false;
    }
    if (StartsWith(s, "dword:")) {
      DWORD v;
      if (!ParseHexNumber(s.substr(6), &v)) {
        *why = "dword: wants 1 to 8 hexadecimal digits";
        return false;
      }
      data->assign({static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                    static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)});
      *type = REG_DWORD;
      return true;
    }
    std::string_view list;
    bool as_text = false;
    if (StartsWith(s, kTextAsBytes)) {
      *type = REG_SZ;
      list = s.substr(kTextAsBytes.size());
    } else if (StartsWith(s, "hex:")) {
      *type = REG_BINARY;
      list = s.substr(4);
    } else if (StartsWith(s, "hex(")) {
      auto close = s.find("):");
      if (close == std::string_view::npos || !ParseHexNumber(s.substr(4, close - 4), type)) {
        *why = "hex( wants a hexadecimal type number and \"):\"";
        return false;
      }
      list = s.substr(close + 2);
      as_text = *type == REG_SZ;
    } else {
      *why = "the value is neither quoted text, dword: nor hex";
      return false;
    }
    if (!ParseHexBytes(list, data)) {
      *why = "a hex list wants two-digit bytes separated by commas";
      return false;
    }
    if (as_text) *data = TextFromHexForm(std::move(*data));
    return true;
  }

  std::string_view root_name_;
  Hive* hive_;
  Key* key_ = nullptr;
};

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('"');
}

// Text the quoted form can carry: terminated once, no control characters.
bool FitsQuoted(const Value& v) {
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != '\0') return false;
  for (size_t i = 0; i + 1 < v.data.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(v.data[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void AppendData(const Value& v, std::string* out) {
  char buf[32];
  if (FitsQuoted(v)) {
    AppendQuoted(std::string_view(v.data).substr(0, v.data.size() - 1), out);
    return;
  }
  if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    *out += buf;
    return;
  }
  std::optional<std::string> text;
  if (v.type == REG_BINARY) {
    *out += "hex:";
  } else if (v.type == REG_SZ && !(text = HexFormOfText(v.data)) && TextFromHexForm(v.data) != v.data) {
    // Only bytes that hex(1) would give back changed take the form earlier
    // builds cannot read: a hive they share stays readable to them.
    *out += kTextAsBytes;
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    *out += buf;
  }
  const std::string& bytes = text ? *text : v.data;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(bytes[i]));
    *out += buf;
  }
}

}  // namespace

bool ParseRegFile(std::string_view text, std::string_view root_name, Hive* hive, ParseError* error) {
  // What the Windows registry editor exports is UTF-16: named as such rather
  // than told as a file cut short.
  if (StartsWith(text, "\xFF\xFE") || StartsWith(text, "\xFE\xFF")) {
    *error = {0, "the file is UTF-16 text, as the Windows registry editor exports it; the registry reads UTF-8 "
                 "(save it again as UTF-8)"};
    return false;
  }
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  std::vector<Line> lines;
  if (!SplitLines(text, &lines, error)) return false;
  *hive = Hive();
  return Parser(root_name, hive).Parse(lines, error);
}

std::string FormatRegFile(const Hive& hive, std::string_view root_name) {
  std::string out(kRegFileHeader);
  out += "\n\n";
  for (const Key* key : hive.AllKeys()) {
    if (key->path.empty() && key->values.empty()) continue;  // the bare root
    out += "[";
    out += root_name;
    if (!key->path.empty()) out += "\\" + key->path;
    out += "]\n";
    for (const Value& v : key->values) {
      if (v.name.empty()) {
        out += "@";
      } else {
        AppendQuoted(v.name, &out);
      }
      out += "=";
      AppendData(v, &out);
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

}  // namespace platform::win::registry
