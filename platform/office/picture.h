// Pictures loaded from bitmap files: the toolbar images that buttons show
// (their Picture and Mask) and that dialog images hold.
#pragma once

#include <memory>
#include <string>

namespace platform::office {

class Picture {
 public:
  Picture(std::string path, int width, int height, int bits_per_pixel)
      : path_(std::move(path)), width_(width), height_(height), bits_per_pixel_(bits_per_pixel) {}

  const std::string& Path() const { return path_; }
  int Width() const { return width_; }    // pixels
  int Height() const { return height_; }  // pixels
  int BitsPerPixel() const { return bits_per_pixel_; }

 private:
  std::string path_;
  int width_;
  int height_;
  int bits_per_pixel_;
};

// Reads a .bmp file and checks that it is a whole bitmap. Raises
// AutomationError 53 for a missing or unreadable file and 481 ("Invalid
// picture") for anything that is not a bitmap or is cut short.
std::shared_ptr<const Picture> LoadPicture(const std::string& path);

}  // namespace platform::office
