// A contact sheet of previews: equally sized pictures in a grid on a dark frame, each with a
// caption beneath it, under one heading line. The sheet and morph subcommands both render
// through it.
#pragma once

#include <functional>
#include <string>

#include "image_file.h"
#include "preview_render.h"
#include "shader_library.h"

namespace vael_host {

struct GridLayout {
  int columns, rows;
  ImageSize cell;
  std::string heading;
};

// Renders the cells one after another, each on every thread, since the shader's settings
// change between cells (call rules: vael/shader_exports.h): prepare(column, row) sets the
// shader up for a cell and returns its caption. Then closes the shader's use, writes the
// image to output.path and says how long the rendering took.
void RenderGrid(const ShaderLibrary& shader, const GridLayout& layout, const RenderOutput& output,
                const std::function<std::string(int column, int row)>& prepare);

}  // namespace vael_host
