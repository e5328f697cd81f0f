// Encoding is stb_image_write's, into memory; the file is written here, so that a failure
// can name the path and no half-written file is left behind.
#include "image_file.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace vael_host {
namespace {

constexpr int kChannels = 3;

bool EndsWithBmp(const std::string& path) {
  constexpr std::string_view kSuffix = ".bmp";
  return path.size() >= kSuffix.size() &&
         std::equal(
             kSuffix.begin(), kSuffix.end(), path.end() - kSuffix.size(),
             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

void AppendBytes(void* context, void* data, int size) {
  const auto* bytes = static_cast<const char*>(data);
  static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(size));
}

// stb leaves the pixels' size in the info header 0, which an uncompressed bitmap may; the
// dialog's picture resource states it: rows padded to four bytes, times the rows.
void StateBmpImageSize(std::string& bmp, const RgbImage& image) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * kChannels + 3) / 4 * 4;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  std::memcpy(&bmp[sizeof(BITMAPFILEHEADER) + offsetof(BITMAPINFOHEADER, biSizeImage)], &imageBytes,
              sizeof imageBytes);
}

std::string Encode(const std::string& path, const RgbImage& image) {
  std::string encoded;
  const bool bmp = EndsWithBmp(path);
  const int encodedOk =
      bmp ? stbi_write_bmp_to_func(AppendBytes, &encoded, image.width, image.height, kChannels,
                                   image.pixels.data())
          : stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height, kChannels,
                                   image.pixels.data(), image.width * kChannels);
  if (encodedOk == 0) throw std::runtime_error("cannot encode the image for '" + path + "'");
  if (bmp) StateBmpImageSize(encoded, image);
  return encoded;
}

}  // namespace

std::size_t SaveImage(const std::string& path, const RgbImage& image) {
  const std::string encoded = Encode(path, image);
  std::ofstream file(path, std::ios::binary);
  file.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  file.close();
  if (!file) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write '" + path + "'");
  }
  return encoded.size();
}

}  // namespace vael_host
