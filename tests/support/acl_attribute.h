// An access-control list written as setfacl leaves it, straight into a
// file's system.posix_acl_access attribute: no tool needed.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/posix_acl.h"

namespace testing_support {

inline constexpr uint32_t kAclNoId = 0xffffffff;

inline std::string AclAttribute(const std::vector<platform::win::AclEntry>& entries) {
  std::string bytes;
  const auto put = [&](uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);  // the version
  for (const platform::win::AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// The list of a file 0775 whose entry `tag` (a user or a group) names `id`
// with read and write, and whose mask is `mask`.
inline std::string AclNaming(uint16_t tag, uint32_t id, uint16_t mask = 7) {
  using platform::win::AclEntry;
  std::vector<AclEntry> entries = {{AclEntry::kUserObj, 7, kAclNoId},
                                   {tag, AclEntry::kRead | AclEntry::kWrite, id},
                                   {AclEntry::kGroupObj, 5, kAclNoId},
                                   {AclEntry::kMask, mask, kAclNoId},
                                   {AclEntry::kOther, 5, kAclNoId}};
  // The kernel takes the entries only in the order of their tags.
  std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) { return a.tag < b.tag; });
  return AclAttribute(entries);
}

// Sets `attribute` as the access-control list of `path`; false (errno
// kept) where the file system keeps none.
inline bool SetAcl(const std::string& path, const std::string& attribute) {
  return ::setxattr(path.c_str(), "system.posix_acl_access", attribute.data(), attribute.size(), 0) == 0;
}

}  // namespace testing_support
