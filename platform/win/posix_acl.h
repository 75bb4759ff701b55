// The POSIX access-control list as the kernel keeps it in a file's
// system.posix_acl_access attribute: a little-endian version word (2), then
// one entry of 8 bytes each: tag (16 bits), permissions (16 bits), and the
// user or group id (32 bits) that named entries carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::win {

struct AclEntry {
  enum Tag : uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
  enum Permission : uint16_t { kExecute = 1, kWrite = 2, kRead = 4 };
  uint16_t tag = 0;
  uint16_t permissions = 0;
  uint32_t id = 0;
};

// The entries of `attribute`; nothing when it is not an access-control list
// of that form (unknown version, a torn entry, an unknown tag).
std::optional<std::vector<AclEntry>> ParsePosixAcl(std::string_view attribute);

}  // namespace platform::win
