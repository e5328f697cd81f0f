// The stand-in renderer's pictures in memory: 8-bit RGB pixels, rows top to bottom, as the
// preview renders them, the grid lays them out and the image writer saves them.
#pragma once

#include <cstddef>
#include <cstdint>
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
  std::size_t Offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 3; }
  std::uint8_t* Pixel(int x, int y) { return &pixels[Offset(x, y)]; }
  const std::uint8_t* Pixel(int x, int y) const { return &pixels[Offset(x, y)]; }
};

}  // namespace vael_host
