/*
 * Implements a command-line registry tool in the manner of the Windows reg command. RunRegCommand
 * answers a help request, parses the words into a Command, and hands it to Query, Add or Delete.
 * Each of these opens keys through the registry API, prints results to out and failures to err,
 * and returns 0 or 1. Option words and type names are compared after FoldCase, and ParseKeyName
 * splits the key into a root and a path below it.
 */
#include "platform/win/tools/reg/reg_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/win/registry_hive.h"
#include "platform/win/registry_key_name.h"
#include "platform/win/win32_registry.h"

namespace platform::win::tools {
namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  reg query  KEY [/v NAME]\n"
    "  reg add    KEY [/v NAME] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]\n"
    "  reg delete KEY [/v NAME] [/f]\n"
    "KEY: HKCU\\path or HKLM\\path (also HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE)\n";
constexpr const char* kDone = "The operation completed successfully.\n";
constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.\n";

// An unset value means the whole key: Query lists it, Add only creates it, and Delete removes its
// tree.
struct Command {
  std::string operation;  // folded: "query", "add", "delete"
  HKEY root = nullptr;
  std::string key_text;  // the key as given
  std::string path;      // below the root
  std::optional<std::string> value;
  std::string type = "REG_SZ";
  std::optional<std::string> data;
  bool force = false;
};

// Reads the words after the operation; false on any word that does not
// belong to the operation.
bool ParseCommand(const std::vector<std::string>& args, Command* c) {
  // Both the operation and the key are required. The operation itself is not checked here, so an
  // unknown one is refused later by RunRegCommand.
  if (args.size() < 2) return false;
  c->operation = registry::FoldCase(args[0]);
  c->key_text = args[1];
  if (!registry::ParseKeyName(args[1], &c->root, &c->path)) return false;
  const bool is_add = c->operation == "add";
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string option = registry::FoldCase(args[i]);
    const bool has_next = i + 1 < args.size();
    // A second /v finds value already set and falls through to the final branch, which fails. /f
    // is accepted for add and delete, and /t and /d only for add.
    if (option == "/v" && has_next && !c->value) {
      c->value = args[++i];
    } else if (option == "/f" && c->operation != "query") {
      c->force = true;
    } else if (option == "/t" && has_next && is_add) {
      const std::string type = registry::FoldCase(args[++i]);
      // Known type names are normalised to upper case; any other is kept as written and then
      // rejected by the final check.
      c->type = type == "reg_sz" ? "REG_SZ" : type == "reg_dword" ? "REG_DWORD" : args[i];
    } else if (option == "/d" && has_next && is_add) {
      c->data = args[++i];
    } else {
      return false;
    }
  }
  // REG_DWORD requires /v, so "add HKCU\x /t REG_DWORD /d 5" without /v is invalid syntax.
  return c->type == "REG_SZ" || (c->type == "REG_DWORD" && c->value);
}

void PrintFailure(LSTATUS status, std::ostream& err) {
  switch (status) {
    // ERROR_FILE_NOT_FOUND covers both a missing key and a missing value.
    case ERROR_FILE_NOT_FOUND: err << kNotFound; break;
    case ERROR_ACCESS_DENIED: err << "ERROR: Access is denied.\n"; break;
    case ERROR_BADDB: err << "ERROR: The registry hive is damaged; see the message above.\n"; break;
    case ERROR_BAD_PATHNAME: err << "ERROR: Invalid key name.\n"; break;
    default: err << "ERROR: The operation failed with error code " << status << ".\n"; break;
  }
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case 7: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    default: return "REG_TYPE_" + std::to_string(type);
  }
}

std::string ShowData(DWORD type, const std::string& data) {
  char buf[16];
  // A string is shown without its terminating zero only when it ends in one; otherwise it falls
  // through to hex.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty() && data.back() == '\0') {
    return data.substr(0, data.size() - 1);
  }
  if (type == REG_DWORD && data.size() == 4) {
    DWORD n = 0;
    // The bytes are assembled little-endian: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(data[i]);
    std::snprintf(buf, sizeof buf, "0x%x", n);
    return buf;
  }
  // Other types and DWORDs of the wrong size are shown as two upper-case hex digits per byte with
  // no separators, so {0x0A, 0xFF} gives "0AFF".
  std::string hex;
  for (unsigned char c : data) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    hex += buf;
  }
  return hex;
}

// The first call passes no buffer and only learns the type and size; the second fills a buffer of
// that size, and the result is trimmed to the size actually written. A zero-size value stays
// empty.
LSTATUS ReadValue(HKEY key, const std::string& name, DWORD* type, std::string* data) {
  DWORD size = 0;
  LSTATUS s = RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, &size);
  data->assign(size, '\0');
  if (s == ERROR_SUCCESS && size > 0) {
    s = RegQueryValueExA(key, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size);
    data->resize(size);
  }
  return s;
}

LSTATUS PrintValue(HKEY key, const std::string& name, std::ostream& out) {
  DWORD type = 0;
  std::string data;
  LSTATUS s = ReadValue(key, name, &type, &data);
  if (s == ERROR_SUCCESS) {
    // The unnamed value is shown as "(Default)".
    out << "    " << (name.empty() ? "(Default)" : name) << "    " << TypeName(type) << "    "
        << ShowData(type, data) << "\n";
  }
  return s;
}

int Query(const Command& c, std::ostream& out, std::ostream& err) {
  HKEY key = nullptr;
  LSTATUS s = RegOpenKeyExA(c.root, c.path.c_str(), 0, KEY_READ, &key);
  if (s != ERROR_SUCCESS) {
    PrintFailure(s, err);
    return 1;
  }
  const std::string full = registry::FullKeyName(c.root, c.path);
  out << "\n" << full << "\n";
  if (c.value) {
    s = PrintValue(key, *c.value, out);
    out << "\n";
  } else {
    char name[16384];
    // The loop stops at the first status that is not success. ERROR_NO_MORE_ITEMS marks the normal
    // end and is turned into success below; any other status ends the query with a failure message
    // after whatever was already printed.
    for (DWORD i = 0; s == ERROR_SUCCESS; ++i) {
      // The size is reset before each call because the API overwrites it with the length of the
      // name it returns.
      DWORD size = sizeof name;
      s = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (s == ERROR_SUCCESS) s = PrintValue(key, name, out);
    }
    out << "\n";
    if (s == ERROR_NO_MORE_ITEMS) s = ERROR_SUCCESS;
    // Subkeys are printed as full names after the values and a blank line.
    for (DWORD i = 0; s == ERROR_SUCCESS; ++i) {
      DWORD size = sizeof name;
      s = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (s == ERROR_SUCCESS) out << full << "\\" << name << "\n";
    }
    if (s == ERROR_NO_MORE_ITEMS) s = ERROR_SUCCESS;
  }
  RegCloseKey(key);
  if (s != ERROR_SUCCESS) {
    PrintFailure(s, err);
    return 1;
  }
  return 0;
}

// Decimal or 0x-hexadecimal, within 32 bits.
bool ParseDword(const std::string& text, DWORD* out) {
  // strtoull accepts a leading sign and wraps a negative number, so signs are refused before it
  // runs. Base 0 reads a leading 0x as hexadecimal, so "0x10" gives 16.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // errno catches ERANGE beyond unsigned long long, the bound catches anything above 32 bits, and
  // *end catches trailing text such as "12abc".
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
  *out = static_cast<DWORD>(v);
  return true;
}

int Add(const Command& c, std::ostream& out, std::ostream& err) {
  const std::string text = c.data.value_or("");
  DWORD number = 0;
  // The data is checked before any key is created, so bad data leaves the registry unchanged. A
  // missing /d gives empty text: REG_SZ then stores an empty string, while REG_DWORD fails to
  // parse.
  if (c.type == "REG_DWORD" && !ParseDword(text, &number)) {
    err << "ERROR: Invalid syntax. Specify a valid numeric value for '/d'.\n";
    return 1;
  }
  HKEY key = nullptr;
  LSTATUS s = RegCreateKeyExA(c.root, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (s == ERROR_SUCCESS && c.value) {
    DWORD size = 0;
    // Without /f, an existing value is refused; the key that was created or opened stays in place.
    if (!c.force && RegQueryValueExA(key, c.value->c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      err << "ERROR: The value \"" << *c.value << "\" exists already; add /f to replace it.\n";
      RegCloseKey(key);
      return 1;
    }
    // The number is stored as its four bytes in memory, and the string with its terminator, hence
    // text.size() + 1.
    s = c.type == "REG_DWORD"
            ? RegSetValueExA(key, c.value->c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4)
            : RegSetValueExA(key, c.value->c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
  }
  // key is still null when RegCreateKeyExA failed, so there is nothing to close.
  if (key != nullptr) RegCloseKey(key);
  if (s != ERROR_SUCCESS) {
    PrintFailure(s, err);
    return 1;
  }
  out << kDone;
  return 0;
}

int Delete(const Command& c, std::ostream& out, std::ostream& err) {
  if (!c.force) {
    err << "ERROR: add /f to delete; reg does not ask.\n";
    return 1;
  }
  // A value of a root key may be deleted, but an empty path without a value would delete the
  // root's whole tree, so it is refused.
  if (c.path.empty() && !c.value) {
    err << "ERROR: A root key cannot be deleted.\n";
    return 1;
  }
  LSTATUS s;
  if (c.value) {
    HKEY key = nullptr;
    s = RegOpenKeyExA(c.root, c.path.c_str(), 0, KEY_SET_VALUE, &key);
    if (s == ERROR_SUCCESS) {
      s = RegDeleteValueA(key, c.value->c_str());
      RegCloseKey(key);
    }
  } else {
    // RegDeleteTreeA removes the key together with its subkeys and values.
    s = RegDeleteTreeA(c.root, c.path.c_str());
  }
  if (s != ERROR_SUCCESS) {
    PrintFailure(s, err);
    return 1;
  }
  out << kDone;
  return 0;
}

}  // namespace

int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // People used to other systems' tools ask with -h or --help.
  if (args.size() == 1 && (args[0] == "/?" || args[0] == "-h" || args[0] == "--help")) {
    out << kUsage;
    return 0;
  }
  Command c;
  if (!ParseCommand(args, &c)) {
    err << "ERROR: Invalid syntax.\n" << kUsage;
    return 1;
  }
  if (c.operation == "query") return Query(c, out, err);
  if (c.operation == "add") return Add(c, out, err);
  if (c.operation == "delete") return Delete(c, out, err);
  err << "ERROR: Invalid syntax.\n" << kUsage;
  return 1;
}

}  // namespace platform::win::tools
