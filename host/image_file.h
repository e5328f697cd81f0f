// Images that the stand-in renderer writes: 8-bit RGB pixels, saved as PNG, or as a 24-bit
// BMP when the path ends with .bmp (the form a dialog's picture resource takes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vael_host {

struct ImageSize {
  int width, height;
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, red, green, blue

  explicit RgbImage(ImageSize size)
      : width(size.width),
        height(size.height),
        pixels(static_cast<std::size_t>(size.width) * size.height * 3) {}
  std::uint8_t* Pixel(int x, int y) {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// Writes image to path and says "PATH: WxH pixels, N bytes" on stdout; throws
// std::runtime_error naming the path when it cannot.
void SaveImage(const std::string& path, const RgbImage& image);

}  // namespace vael_host
