/*
 * Reads a whole file and checks its bitmap headers: the file header, then either the 12-byte core
 * header or an info header of 40 bytes or more. Size, planes, depth, compression and the extent of
 * the pixel data are all checked before a Picture is made, and any failure raises an
 * invalid-picture error.
 */
#include "platform/office/picture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/office/automation_error.h"

namespace platform::office {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int64_t kMaxSide = 1 << 15;  // far beyond any toolbar image

// Assembles the highest byte first, so the bytes 0x20 0x00 0x00 0x00 give 32. The caller must
// already have checked that `at + bytes` lies within the file.
uint32_t Le(const std::vector<unsigned char>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

[[noreturn]] void Invalid(const std::string& path, const std::string& why) {
  throw AutomationError(kErrInvalidPicture, "Invalid picture (" + why + "): " + path);
}

}  // namespace

std::shared_ptr<const Picture> LoadPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AutomationError(kErrFileNotFound, "File not found: " + path);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});

  // Twenty-six bytes cover the file header and the 12-byte core header, which the core branch
  // reads up to offset 25; the larger header is checked on the next lines.
  if (b.size() < kFileHeaderSize + 12 || b[0] != 'B' || b[1] != 'M') Invalid(path, "not a bitmap");
  const uint32_t data_offset = Le(b, 10, 4);
  const uint32_t info_size = Le(b, 14, 4);
  if (kFileHeaderSize + info_size > b.size()) Invalid(path, "header cut short");

  int64_t width, height;
  uint32_t planes, bits, compression = 0;
  if (info_size == 12) {  // the old core header: 16-bit sides
    width = static_cast<int16_t>(Le(b, 18, 2));
    height = static_cast<int16_t>(Le(b, 20, 2));
    planes = Le(b, 22, 2);
    bits = Le(b, 24, 2);
  } else if (info_size >= 40) {
    width = static_cast<int32_t>(Le(b, 18, 4));
    height = static_cast<int32_t>(Le(b, 22, 4));
    planes = Le(b, 26, 2);
    bits = Le(b, 28, 2);
    compression = Le(b, 30, 4);
  } else {
    Invalid(path, "unknown header");
  }
  // Taken before the size checks, so a top-down image with height -16 passes as 16.
  height = std::llabs(height);  // negative: rows stored top-down
  if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || planes != 1) {
    Invalid(path, "bad size");
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    Invalid(path, "bad colour depth");
  }
  if (compression > 3) Invalid(path, "unsupported compression");
  // Uncompressed rows (and bit-field images) are padded to four bytes; the
  // pixels must all be there. Run-length data only has to start in the file.
  const bool uncompressed = compression == 0 || compression == 3;
  // Rows are rounded up to whole 32-bit words: 16 pixels at 24 bits is 384 bits, (384 + 31) / 32 =
  // 12 words, which is 48 bytes.
  const uint64_t row = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t needed = uncompressed ? row * static_cast<uint64_t>(height) : 1;
  if (data_offset < kFileHeaderSize + info_size || data_offset + needed > b.size()) {
    Invalid(path, "pixel data cut short");
  }
  return std::make_shared<Picture>(path, static_cast<int>(width), static_cast<int>(height),
                                   static_cast<int>(bits));
}

}  // namespace platform::office
