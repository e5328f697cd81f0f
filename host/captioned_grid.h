// A contact sheet: equally sized pictures in a grid on a dark frame, each with a caption
// beneath it, under one heading line. The sheet and morph subcommands lay out their previews
// on it.
#pragma once

#include <string>
#include <vector>

#include "rgb_image.h"

namespace vael_host {

struct GridLayout {
  int columns, rows;
  ImageSize cell;
  std::string heading;
};

struct CaptionedPicture {
  RgbImage picture;  // of the layout's cell size
  std::string caption;
};

// The sheet with cells[row * columns + column] in each place, row by row; throws
// std::runtime_error when the texts cannot be drawn.
RgbImage LayOutGrid(const GridLayout& layout, const std::vector<CaptionedPicture>& cells);

}  // namespace vael_host
