/*
 * Tells whether a profile is new by looking for store.sqlite in its folder, and lists each sibling
 * folder under the system root's profiles folder that has one.
 */
#include "platform/host/new_profile_notice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/win/system_root.h"

namespace platform::host {

namespace fs = std::filesystem;

std::optional<std::string> NewProfileNotice(const std::string& profile) {
  const fs::path profiles = platform::win::SystemRootPath("profiles");
  std::error_code ec;
  if (fs::exists(profiles / profile / "store.sqlite", ec)) return std::nullopt;
  std::vector<std::string> others;
  // The error_code overloads never throw. A missing or unreadable profiles folder, or a failing
  // check, ends the listing, which can give no notice at all.
  for (fs::directory_iterator it(profiles, ec), end; !ec && it != end; it.increment(ec)) {
    if (fs::exists(it->path() / "store.sqlite", ec)) others.push_back(it->path().filename().string());
  }
  if (others.empty()) return std::nullopt;
  // Sorting makes the names independent of directory order, e.g. "work, home" prints as "home,
  // work".
  std::sort(others.begin(), others.end());
  std::string names;
  for (const auto& name : others) names += (names.empty() ? "" : ", ") + name;
  return "there is no profile \"" + profile + "\" yet: a new, empty one is made (the profiles there: " + names + ")";
}

}  // namespace platform::host
