/*
 * Thin wrappers over the ANSI registry calls, the thread id and the shell open. Each registry
 * function opens its key through OpenOrCreate, does one read, write or delete, and closes the key
 * again before returning, so no handle outlives a call. RegistryRead turns a value into text or a
 * number and folds every failure into an empty string. The raw pair keeps a value's exact type and
 * bytes so that a value can be put back as it was. Strings pass to the registry as bytes,
 * unconverted.
 */
#include "addin-shared/tallyvane_win32_api_calls.h"

#include <vector>

#include "platform/win/win32.h"

namespace {

// Opens `key` create-or-open; null when no key was obtained.
HKEY OpenOrCreate(HKEY hive, const std::string& key, REGSAM access) {
  // Stays null when the call fails, so a non-null result is always a key the caller must close.
  HKEY opened = nullptr;
  // Creates the key when it is absent, as a persistent key; whether it was created or found is not
  // asked for.
  if (RegCreateKeyExA(hive, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                      &opened, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return opened;
}

// The first query asks only for the type and the byte count; the value is then read again by its
// type. Every failure, and every type other than REG_SZ and REG_DWORD, gives "", the same as an
// empty text.
RegistryData ReadOpenValue(HKEY opened, const std::string& name) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(opened, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::string();
  }
  if (type == REG_SZ) {
    std::vector<BYTE> buffer(size);
    if (size == 0) return std::string();
    // The value may have changed between the two queries, so its type is checked again.
    if (RegQueryValueExA(opened, name.c_str(), nullptr, &type, buffer.data(), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::string();
    }
    // Uses the byte count of the second query, which may be smaller than the first.
    std::string text(buffer.begin(), buffer.begin() + size);
    // Drop the terminating NUL only when it is there: a value stored
    // without one keeps its last character.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
  if (type == REG_DWORD) {
    DWORD number = 0;
    // The first query left the stored size in `size`; the read must offer exactly the four bytes
    // of `number`.
    size = sizeof(number);
    if (RegQueryValueExA(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
      return std::string();
    }
    // The unsigned value is taken as signed: 4294967295 reads as -1.
    return static_cast<int32_t>(number);
  }
  return std::string();
}

}  // namespace

// Trims only the space character, not tabs or line breaks: "  a b  " becomes "a b", and "   "
// becomes "".
std::string RegistryStoredText(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string RegistryDataText(const RegistryData& data) {
  // A number gives its decimal text, so -1 gives "-1".
  if (const int32_t* number = std::get_if<int32_t>(&data)) return std::to_string(*number);
  return std::get<std::string>(data);
}

RegistryData RegistryRead(HKEY hive, const std::string& key, const std::string& name,
                          REGSAM access) {
  HKEY opened = OpenOrCreate(hive, key, access);
  if (opened == nullptr) return std::string();
  RegistryData result = ReadOpenValue(opened, name);
  RegCloseKey(opened);
  return result;
}

LSTATUS RegistryWriteString(HKEY hive, const std::string& key, const std::string& name,
                            const std::string& text) {
  HKEY opened = OpenOrCreate(hive, key, kRegistryAccessAll);
  // Any failure to open the key is reported as ERROR_ACCESS_DENIED, whatever its cause.
  if (opened == nullptr) return ERROR_ACCESS_DENIED;
  std::string data = RegistryStoredText(text);
  // The count includes the terminating NUL that c_str supplies: "abc" is stored as 4 bytes.
  LSTATUS status = RegSetValueExA(opened, name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>(data.size() + 1));
  RegCloseKey(opened);
  return status;
}

LSTATUS RegistryDeleteValue(HKEY hive, const std::string& key, const std::string& name) {
  HKEY opened = OpenOrCreate(hive, key, kRegistryAccessAll);
  if (opened == nullptr) return ERROR_ACCESS_DENIED;
  LSTATUS status = RegDeleteValueA(opened, name.c_str());
  RegCloseKey(opened);
  return status;
}

std::optional<RegistryRawValue> RegistryReadRaw(HKEY hive, const std::string& key, const std::string& name) {
  // Opens with full access, so reading under a missing key can create it.
  HKEY opened = OpenOrCreate(hive, key, kRegistryAccessAll);
  if (opened == nullptr) return std::nullopt;
  RegistryRawValue value;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExA(opened, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.present = true;
    value.data.resize(size);
    status = RegQueryValueExA(opened, name.c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.data.data()), &size);
    // Keeps only the bytes the second query reported.
    value.data.resize(size);
  }
  RegCloseKey(opened);
  // A missing value, even one deleted between the two queries, gives an absent value rather than a
  // failure.
  if (status == ERROR_FILE_NOT_FOUND) return RegistryRawValue{};
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

LSTATUS RegistryWriteRaw(HKEY hive, const std::string& key, const std::string& name, const RegistryRawValue& value) {
  if (!value.present) {
    const LSTATUS status = RegistryDeleteValue(hive, key, name);
    // Deleting a value that is already gone counts as success.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
  }
  HKEY opened = OpenOrCreate(hive, key, kRegistryAccessAll);
  if (opened == nullptr) return ERROR_ACCESS_DENIED;
  // Writes the bytes exactly as held, adding no terminator, so a value read raw goes back byte for
  // byte.
  const LSTATUS status = RegSetValueExA(opened, name.c_str(), 0, value.type,
                                        reinterpret_cast<const BYTE*>(value.data.data()),
                                        static_cast<DWORD>(value.data.size()));
  RegCloseKey(opened);
  return status;
}

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

void ShellOpen(const std::string& target) {
  // Uses the default verb, as the null verb asks.
  ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ShellOpenFile(const std::string& target) { ShellOpen(target); }
