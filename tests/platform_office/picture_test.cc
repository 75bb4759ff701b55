/*
 * Tests LoadPicture against bitmap files built in memory. Well-formed 16 by 16 bitmaps, whether
 * bottom-up, top-down or 1-bit, must load with that size. Empty, textual, truncated, wrong-depth
 * and oversized files must raise kErrInvalidPicture, and a missing file kErrFileNotFound. Each
 * case is written to the test temp folder, loaded inside ErrorNumberOf and then removed.
 */
#include "platform/office/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tests/platform_office/expect_error.h"

namespace platform::office {
namespace {

// Writes the low `bytes` bytes of v little-endian from offset `at`; b must already reach that far.
// For example, v = 54 with 4 bytes gives 0x36 0 0 0.
void Put(std::string& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bottom-up 24-bit bitmap of `w` x `h` pixels with an information header.
std::string Bitmap(int32_t w, int32_t h, int bits = 24) {
  // Rows are padded to whole 4-byte words: 16 pixels at 24 bits are 384 bits, giving (384+31)/32 =
  // 12 words, or 48 bytes; at 1 bit they give 1 word, or 4 bytes.
  const uint32_t row = ((static_cast<uint32_t>(w) * bits + 31) / 32) * 4;
  // The 54 header bytes are the 14-byte file header plus the 40-byte information header; the
  // absolute height keeps a top-down file (negative height) the same size.
  std::string b(54 + row * static_cast<uint32_t>(h < 0 ? -h : h), '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put(b, 2, static_cast<uint32_t>(b.size()), 4);
  Put(b, 10, 54, 4);
  Put(b, 14, 40, 4);
  Put(b, 18, static_cast<uint32_t>(w), 4);
  Put(b, 22, static_cast<uint32_t>(h), 4);
  Put(b, 26, 1, 2);
  Put(b, 28, static_cast<uint32_t>(bits), 2);
  return b;
}

TEST(LoadPictureTest, BitmapsLoadAndEverythingElseRaises) {
  std::string truncated = Bitmap(16, 16);
  truncated.resize(truncated.size() - 1);
  std::string bad_depth = Bitmap(16, 16);
  // The bit count becomes 7, which is not a depth the case expects to load.
  Put(bad_depth, 28, 7, 2);
  std::string huge = Bitmap(1, 1);
  // The width becomes the largest positive 32-bit value, while the file still holds one row for a
  // single pixel.
  Put(huge, 18, 0x7FFFFFFF, 4);
  struct Case {
    const char* name;
    std::string bytes;
    int error;  // 0: loads
  } cases[] = {
      {"TLSettingsIconImage.bmp", Bitmap(16, 16), 0},
      {"top_down.bmp", Bitmap(16, -16), 0},
      {"mono.bmp", Bitmap(16, 16, 1), 0},
      {"empty.bmp", "", kErrInvalidPicture},
      {"text.bmp", "This is not a picture at all, just some text.", kErrInvalidPicture},
      {"truncated.bmp", truncated, kErrInvalidPicture},
      {"bad_depth.bmp", bad_depth, kErrInvalidPicture},
      {"huge.bmp", huge, kErrInvalidPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ::testing::TempDir() + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    // A failing case never reaches the size checks; each loading case, the top-down one with its
    // stored height of -16 included, must report 16 by 16.
    EXPECT_EQ(ErrorNumberOf([&] {
                auto picture = LoadPicture(path);
                EXPECT_EQ(picture->Width(), 16);
                EXPECT_EQ(picture->Height(), 16);
              }),
              c.error);
    std::remove(path.c_str());
  }
  // No file was ever written under this name.
  EXPECT_EQ(ErrorNumberOf([] { LoadPicture(::testing::TempDir() + "missing.bmp"); }), kErrFileNotFound);
}

}  // namespace
}  // namespace platform::office
