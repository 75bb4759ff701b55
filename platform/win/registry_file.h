// The hive file: a hive in the Windows .reg text format (UTF-8), so that a
// person can read and edit it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\hollowMeridian\Tallyvane]
//   "Granule Size"="15"
//   "Count"=dword:0000000f
//   @="the default value"
//
// REG_SZ text is quoted with \\ and \" escapes; a 4-byte REG_DWORD is
// dword:xxxxxxxx; REG_BINARY is hex:xx,xx,...; any other value is
// hex(type):xx,..., a REG_SZ that the quoted form cannot carry (control
// characters) in UTF-16LE as Windows writes it, one whose bytes are no
// terminated UTF-8 text as they stand, in hex(1) where that reads back as
// written and else in hex(1,bytes):xx,..., so that every
// value survives a round trip (a hex(1) list of earlier files that is not
// UTF-16LE reads as the bytes it holds). Comment lines (";") and blank lines
// are allowed and not kept. A UTF-16 file (what the Windows registry editor
// exports) is refused as such.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/registry_hive.h"

namespace platform::win::registry {

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

struct ParseError {
  int line = 0;  // 1-based; 0 for the file as a whole
  std::string reason;
};

// Parses a hive file whose keys all lie under `root_name`
// ("HKEY_CURRENT_USER"). On failure returns false, leaves *hive unspecified
// and says where and why in *error. A file that does not end with a line
// break is refused too: it was cut short.
bool ParseRegFile(std::string_view text, std::string_view root_name, Hive* hive, ParseError* error);

// The hive as a hive file, keys in order, each followed by its values.
std::string FormatRegFile(const Hive& hive, std::string_view root_name);

}  // namespace platform::win::registry
