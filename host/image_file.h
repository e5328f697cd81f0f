// The one place where the stand-in renderer writes files: pictures as PNG, or as a 24-bit BMP
// when the path ends with .bmp, laid out as a dialog's picture resource wants it.
#pragma once

#include <cstddef>
#include <string>

#include "rgb_image.h"

namespace vael_host {

// Writes image to path and returns how many bytes the file holds; throws std::runtime_error
// naming the path when it cannot, and leaves no half-written file behind.
std::size_t SaveImage(const std::string& path, const RgbImage& image);

}  // namespace vael_host
