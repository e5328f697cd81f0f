// The layout: a heading band, then rows of cells, each cell a picture with a caption strip
// under it; a gap around and between the cells. The texts are drawn by GDI, as any Windows
// program draws text, into a DIB section that takes the image's pixels and gives them back.
#include "captioned_grid.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vael_host {
namespace {

constexpr int kGap = 4;
constexpr int kCaption = 18;
constexpr int kHeading = 22;
constexpr std::array<std::uint8_t, 3> kFrame = {28, 30, 36};
constexpr COLORREF kText = RGB(226, 226, 220);
// Small enough for a caption under a 160 x 120 picture, large enough to read.
constexpr int kTextPixels = 12;

struct Label {
  RECT box;  // the text is centred in it, and clipped
  std::string text;
};

struct DibPixel {
  std::uint8_t blue, green, red, unused;
};

void DrawLabels(RgbImage& image, const std::vector<Label>& labels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // negative: rows top to bottom, as in RgbImage
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  const HBITMAP bitmap =
      dc != nullptr ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  const HFONT font = CreateFontA(-kTextPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  const bool ready = bitmap != nullptr && font != nullptr;
  if (ready) {
    auto* pixels = static_cast<DibPixel*>(bits);
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i)
      pixels[i] = {image.pixels[3 * i + 2], image.pixels[3 * i + 1], image.pixels[3 * i], 0};
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    for (const Label& label : labels) {
      RECT box = label.box;
      DrawTextA(dc, label.text.c_str(), static_cast<int>(label.text.size()), &box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    GdiFlush();
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    for (std::size_t i = 0; i < count; ++i) {
      image.pixels[3 * i] = pixels[i].red;
      image.pixels[3 * i + 1] = pixels[i].green;
      image.pixels[3 * i + 2] = pixels[i].blue;
    }
  }
  if (font != nullptr) DeleteObject(font);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
  if (!ready) throw std::runtime_error("cannot draw the labels with GDI");
}

}  // namespace

RgbImage LayOutGrid(const GridLayout& layout, const std::vector<CaptionedPicture>& cells) {
  const ImageSize cell = layout.cell;
  RgbImage sheet({layout.columns * (cell.width + kGap) + kGap,
                  kHeading + kGap + layout.rows * (cell.height + kCaption + kGap)});
  for (std::size_t i = 0; i < sheet.pixels.size(); i += 3)
    std::copy(kFrame.begin(), kFrame.end(), &sheet.pixels[i]);
  std::vector<Label> labels = {
      {{kGap, 0, sheet.width - kGap, kHeading + kGap / 2}, layout.heading}};
  const std::size_t rowBytes = static_cast<std::size_t>(cell.width) * 3;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) % layout.columns;
    const int row = static_cast<int>(i) / layout.columns;
    const int left = kGap + column * (cell.width + kGap);
    const int top = kHeading + kGap + row * (cell.height + kCaption + kGap);
    for (int y = 0; y < cell.height; ++y)
      std::copy_n(cells[i].picture.Pixel(0, y), rowBytes, sheet.Pixel(left, top + y));
    labels.push_back({{left, top + cell.height, left + cell.width, top + cell.height + kCaption},
                      cells[i].caption});
  }
  DrawLabels(sheet, labels);
  return sheet;
}

}  // namespace vael_host
