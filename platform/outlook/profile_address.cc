/*
 * Reads the profile's sender address from the registry, and falls back to the default address when
 * the profile's key cannot be opened or its value is missing or empty.
 */
#include "platform/outlook/profile_address.h"

#include "platform/win/registry_text.h"
#include "platform/win/win32_registry.h"

namespace platform::outlook {

std::string ProfileSenderAddress(const std::string& profile) {
  const std::string key_name = std::string(kProfilesKey) + "\\" + profile;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key_name.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return kDefaultSenderAddress;
  }
  auto address = platform::win::ReadRegistryText(key, "Email Address");
  RegCloseKey(key);
  return address && !address->empty() ? *address : kDefaultSenderAddress;
}

}  // namespace platform::outlook
