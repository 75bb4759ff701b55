#include "platform/outlook/eml_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/outlook/error.h"
#include "platform/win/clock.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"

namespace platform::outlook {
namespace {

const char kCrLf[] = "\r\n";

std::string Base64(const std::string& data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t line = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(data[i]) << 16;
    if (i + 1 < data.size()) n |= static_cast<uint8_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) n |= static_cast<uint8_t>(data[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
    if (++line == 19) {  // 76 characters a line
      out += kCrLf;
      line = 0;
    }
  }
  if (line != 0) out += kCrLf;
  return out;
}

std::string WithoutLineBreaks(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

bool IsPlainAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// An RFC 2047 encoded word per piece of at most 42 bytes, cut at character
// boundaries: 68 characters a word, so that even the first, after
// "Subject: ", keeps its line within 78.
std::string EncodedWords(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = std::min(text.size(), i + 42);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string b64 = Base64(text.substr(i, end - i));
    b64.erase(b64.find_last_not_of(kCrLf) + 1);
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + b64 + "?=";
    i = end;
  }
  return out;
}

// ASCII text folded before blanks so that its lines keep to 78 characters
// where the words allow, its first line starting `used` characters in;
// nothing when a word would still pass the limit of 998.
std::optional<std::string> FoldedAtBlanks(const std::string& text, size_t used) {
  std::string folded;
  size_t line = used;
  for (size_t start = 0; start < text.size();) {
    // A piece runs from a blank to the blank before the next word.
    size_t end = text.find_first_not_of(' ', start);
    end = end == std::string::npos ? text.size() : text.find(' ', end);
    if (end == std::string::npos) end = text.size();
    const size_t size = end - start;
    if (size > 997) return std::nullopt;
    if (line + size > 78 && !folded.empty()) {
      folded += kCrLf;
      line = 0;
    }
    folded.append(text, start, size);
    line += size;
    start = end;
  }
  return folded;
}

// An unstructured header, folded before blanks; text beyond ASCII, or with a
// word too long for any line, goes as encoded words, which fold anywhere.
std::string UnstructuredHeader(const std::string& name, const std::string& text) {
  const std::string flat = WithoutLineBreaks(text);
  if (IsPlainAscii(flat)) {
    if (auto folded = FoldedAtBlanks(" " + flat, name.size() + 1)) return name + ":" + *folded + kCrLf;
  }
  return name + ": " + EncodedWords(flat) + kCrLf;
}

// An address a reader takes: ASCII, one "@" between a local part and a
// domain, nothing a header would read as structure.
bool IsMailAddress(const std::string& address) {
  size_t at = address.find('@');
  if (at == 0 || at == std::string::npos || at + 1 == address.size() || address.find('@', at + 1) != std::string::npos) {
    return false;
  }
  return std::all_of(address.begin(), address.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7F && std::string_view("<>()[]\\,;:\"").find(static_cast<char>(c)) == std::string_view::npos;
  });
}

// "Name <address>" on a line of an address header ("From: ", "Bcc: ", or a
// continuation), folded to 78 characters where it can be: an ASCII name
// quoted and folded before its blanks, any other as encoded words with the
// address after them, on a line of its own where the last leaves no room.
std::string Mailbox(const RecipientRecord& r) {
  constexpr size_t kHeaderName = 6;
  std::string address = WithoutLineBreaks(r.address);
  if (r.name.empty() || r.name == r.address) return address;
  std::string name = WithoutLineBreaks(r.name);
  if (IsPlainAscii(name)) {
    std::string quoted = "\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    if (auto folded = FoldedAtBlanks(quoted + "\" <" + address + ">", kHeaderName)) return *folded;
  }
  const std::string words = EncodedWords(name);
  const size_t newline = words.rfind('\n');
  const size_t last_line = newline == std::string::npos ? kHeaderName + words.size() : words.size() - newline - 1;
  return words + (last_line + address.size() + 3 > 78 ? "\r\n <" : " <") + address + ">";
}

std::string AddressList(const ItemRecord& mail, int type) {
  std::string list;
  for (const auto& r : mail.recipients) {
    if (r.type != type) continue;
    if (!list.empty()) list += ",\r\n ";
    list += Mailbox(r);
  }
  return list;
}

std::string FileNameParameter(const std::string& name) {
  std::string flat = WithoutLineBreaks(name);
  if (IsPlainAscii(flat) && flat.find_first_of("\"\\") == std::string::npos) return "filename=\"" + flat + "\"";
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded = "filename*=UTF-8''";
  for (unsigned char c : flat) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// What a mail program needs to open an attachment in the right program;
// report tables are written in UTF-8.
std::string AttachmentType(const std::string& file_name) {
  std::string extension = file_name.substr(std::min(file_name.size(), file_name.rfind('.')));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".csv" ? "text/csv; charset=UTF-8" : "application/octet-stream";
}

// The part after "@", which names where the identifier was made; a domain
// that could not stand in a Message-ID is replaced.
std::string DomainOf(const std::string& address) {
  size_t at = address.rfind('@');
  std::string domain = at == std::string::npos ? "" : address.substr(at + 1);
  bool usable = !domain.empty() && std::all_of(domain.begin(), domain.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-';
  });
  return usable ? domain : "localhost";
}

std::string TextPart(const char* subtype, const std::string& text) {
  return std::string("Content-Type: text/") + subtype + "; charset=UTF-8\r\n" +
         "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(text);
}

std::string RfcDateNow() {
  time_t now = platform::win::clock::Time();
  std::tm tm{};
  localtime_r(&now, &tm);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S %z", &tm);
  return buffer;
}

// Unique across processes and within one, also under a stopped test clock.
std::string UniqueMailId(int64_t micros) {
  static std::atomic<uint64_t> sent{0};
  return std::to_string(micros) + "." + std::to_string(::getpid()) + "." + std::to_string(++sent);
}

}  // namespace

std::string ComposeEml(const ItemRecord& mail, const std::string& date, const std::string& unique) {
  const std::string mixed = "=_mixed_" + unique;
  const std::string alternative = "=_alternative_" + unique;
  std::string m;
  m += "From: " + Mailbox({0, mail.sender_name, mail.sender_email}) + kCrLf;
  if (auto to = AddressList(mail, 1); !to.empty()) m += "To: " + to + kCrLf;
  if (auto cc = AddressList(mail, 2); !cc.empty()) m += "Cc: " + cc + kCrLf;
  if (auto bcc = AddressList(mail, 3); !bcc.empty()) m += "Bcc: " + bcc + kCrLf;
  m += UnstructuredHeader("Subject", mail.subject);
  m += "Date: " + date + kCrLf;
  m += "Message-ID: <" + unique + "@" + DomainOf(mail.sender_email) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\r\n\r\n";
  m += "--" + mixed + kCrLf;
  if (mail.html_body.empty()) {
    m += TextPart("plain", mail.body);
  } else if (mail.body.empty()) {
    // An empty plain alternative would show an empty mail wherever plain
    // text is preferred.
    m += TextPart("html", mail.html_body);
  } else {
    m += "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\r\n\r\n";
    m += "--" + alternative + kCrLf + TextPart("plain", mail.body);
    m += "--" + alternative + kCrLf + TextPart("html", mail.html_body);
    m += "--" + alternative + "--\r\n";
  }
  for (const auto& a : mail.attachments) {
    m += "--" + mixed + kCrLf;
    m += "Content-Type: " + AttachmentType(a.file_name) + kCrLf;
    m += "Content-Disposition: attachment; " + FileNameParameter(a.file_name) + kCrLf;
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += Base64(std::string(a.bytes.begin(), a.bytes.end()));
  }
  m += "--" + mixed + "--\r\n";
  return m;
}

std::string WriteEml(const std::string& folder, const ItemRecord& mail) {
  if (!IsMailAddress(mail.sender_email)) {
    Raise("MailItem", "Send",
          "the profile's \"Email Address\" \"" + mail.sender_email + "\" is not a mail address (name@domain)");
  }
  for (const auto& r : mail.recipients) {
    // Addresses beyond ASCII need a reader and a transport for UTF-8 headers,
    // which a file for any mail program cannot assume.
    if (!IsPlainAscii(r.address)) Raise("MailItem", "Send", "the address \"" + r.address + "\" is not ASCII");
  }
  if (!platform::win::MakeDirectories(folder, 0700)) Raise("MailItem", "Send", "cannot create " + folder);
  int64_t micros = platform::win::clock::NowMicros();
  std::string text = ComposeEml(mail, RfcDateNow(), UniqueMailId(micros));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = platform::win::JoinPath(
        folder, "mail-" + std::to_string(micros) + (attempt ? "-" + std::to_string(attempt) : "") + ".eml");
    // Never replaces a file that is there already, nor writes through a link.
    platform::win::WritableFile file;
    std::string why;
    if (!file.Open(path, platform::win::WriteStart::kCreateNew, platform::win::NewFileMode::kOwnerOnly, &why)) {
      if (errno == EEXIST) continue;
      Raise("MailItem", "Send", "cannot write " + why);
    }
    bool ok = file.WriteAll(text);
    ok = file.Close() && ok;
    if (!ok) {
      std::remove(path.c_str());
      Raise("MailItem", "Send", "cannot write " + path);
    }
    return path;
  }
  Raise("MailItem", "Send", "cannot create a new file in " + folder);
}

}  // namespace platform::outlook
