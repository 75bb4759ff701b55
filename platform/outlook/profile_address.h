// The profile's own mail address, the sender of the mail it sends: the
// setting "Email Address" in the profile's key (HKCU, kProfilesKey and the
// profile's name), else user@localhost.
#pragma once

#include <string>

namespace platform::outlook {

inline constexpr char kProfilesKey[] = "Software\\Microsoft\\Office\\Outlook\\Profiles";
inline constexpr char kDefaultSenderAddress[] = "user@localhost";

std::string ProfileSenderAddress(const std::string& profile);

}  // namespace platform::outlook
