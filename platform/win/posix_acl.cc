/*
 * Decodes a posix_acl_access attribute. It checks the length and the version word, then reads each
 * 8-byte entry's fields little-endian, and one unknown tag rejects the whole list.
 */
#include "platform/win/posix_acl.h"

namespace platform::win {
namespace {

constexpr uint32_t kVersion = 2;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 8;

// Assembles `count` bytes from offset `at`, lowest first, so bytes 01 00 give 1. The caller keeps
// at + count within the view.
uint32_t LittleEndian(std::string_view bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

bool KnownTag(uint16_t tag) {
  switch (tag) {
    case AclEntry::kUserObj:
    case AclEntry::kUser:
    case AclEntry::kGroupObj:
    case AclEntry::kGroup:
    case AclEntry::kMask:
    case AclEntry::kOther:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::vector<AclEntry>> ParsePosixAcl(std::string_view attribute) {
  // A 4-byte header plus whole entries: 20 bytes pass (two entries) and 21 fail. A bare header
  // gives an empty list.
  if (attribute.size() < kHeaderSize || (attribute.size() - kHeaderSize) % kEntrySize != 0 ||
      LittleEndian(attribute, 0, 4) != kVersion) {
    return std::nullopt;
  }
  std::vector<AclEntry> entries;
  for (size_t at = kHeaderSize; at < attribute.size(); at += kEntrySize) {
    AclEntry entry;
    entry.tag = static_cast<uint16_t>(LittleEndian(attribute, at, 2));
    entry.permissions = static_cast<uint16_t>(LittleEndian(attribute, at + 2, 2));
    entry.id = LittleEndian(attribute, at + 4, 4);
    if (!KnownTag(entry.tag)) return std::nullopt;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace platform::win
