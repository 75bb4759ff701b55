// The add-in's calls into the Windows registry, the thread id and the
// shell. A read that fails gives "" (the raw read tells it), a write or
// delete that fails leaves the registry as it was, a shell open that fails
// does nothing visible. Stateless; Outlook's thread.
//
// Keys are opened create-or-open, so reading under a missing key creates it
// where the access mask and the user's rights allow. Access masks are the
// registry's rights: 63 = query, set, create sub-key, enumerate, notify and
// create link; 1 = query only. Text is UTF-8 throughout, the stand-in's
// ANSI code page, so it passes unconverted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/win/win32_registry.h"

// A registry value as the add-in reads it: REG_SZ text, or a REG_DWORD
// number. Missing values, other types and failed reads give "".
using RegistryData = std::variant<std::string, int32_t>;

// The value as text: a number in decimal.
std::string RegistryDataText(const RegistryData& data);

// The access mask for writes, and the add-in's default for reads.
constexpr REGSAM kRegistryAccessAll = 63;
constexpr REGSAM kRegistryAccessQuery = 1;

RegistryData RegistryRead(HKEY hive, const std::string& key, const std::string& name,
                          REGSAM access);

// `text` as RegistryWriteString stores it: without its leading and
// trailing spaces. A caller that skips unchanged writes compares this with
// what it read.
std::string RegistryStoredText(const std::string& text);

// Stores RegistryStoredText(text) as REG_SZ.
// Returns ERROR_SUCCESS when stored, else the registry's error (callers
// that only need the value stored ignore it).
LSTATUS RegistryWriteString(HKEY hive, const std::string& key, const std::string& name,
                            const std::string& text);

// Returns ERROR_SUCCESS when deleted, ERROR_FILE_NOT_FOUND when there was
// no such value, else the registry's error.
LSTATUS RegistryDeleteValue(HKEY hive, const std::string& key, const std::string& name);

// A value as the registry holds it, whatever its type: its type and bytes,
// or that there is none. What a writer puts back to undo its own writes.
struct RegistryRawValue {
  bool present = false;
  DWORD type = REG_NONE;
  std::string data;
  friend bool operator==(const RegistryRawValue&, const RegistryRawValue&) = default;
};

// The value under `key`, opened create-or-open; empty when it could not be
// read (absence is no failure: `present` false).
std::optional<RegistryRawValue> RegistryReadRaw(HKEY hive, const std::string& key, const std::string& name);

// Stores `value` with its own type and bytes, or deletes the value when it
// is not present (there being none already is success). ERROR_SUCCESS
// when done, else the registry's error.
LSTATUS RegistryWriteRaw(HKEY hive, const std::string& key, const std::string& name, const RegistryRawValue& value);

// The calling thread's id; 0 when it cannot be had.
DWORD CurrentThreadId();

// Opens a file, folder, program or URL with its default verb, shown
// normally: a URL in the browser, an HTML file in its viewer, a program
// started. The shell's result is not examined. The two are one call under
// the two names the add-in's callers use.
void ShellOpen(const std::string& target);
void ShellOpenFile(const std::string& target);
