/*
 * Converts between full key names and a predefined root handle plus a path below it: ParseKeyName
 * picks the root from the first name, FullKeyName rebuilds the long form.
 */
#include "platform/win/registry_key_name.h"

#include "platform/win/registry_hive.h"

namespace platform::win::registry {

bool ParseKeyName(std::string_view name, HKEY* root, std::string* path) {
  size_t slash = name.find('\\');
  const std::string first = FoldCase(name.substr(0, slash));
  if (first == "hkcu" || first == "hkey_current_user") {
    *root = HKEY_CURRENT_USER;
  } else if (first == "hklm" || first == "hkey_local_machine") {
    *root = HKEY_LOCAL_MACHINE;
  } else {
    return false;
  }
  // With no backslash, substr(0, npos) took the whole name, so "hkcu" alone gives the root with
  // path ""; "HKLM\Software\\" gives "Software".
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
  while (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  *path = rest;
  return true;
}

std::string FullKeyName(HKEY root, std::string_view path) {
  std::string name = root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  if (!path.empty()) name += "\\" + std::string(path);
  return name;
}

}  // namespace platform::win::registry
