// The preview scene: a lit cube with rounded edges on a plain background, every visible
// point of which is handed to the shader DLL with its object coordinates and lit colour,
// rendered on several threads.
#pragma once

#include <array>
#include <cstdint>

#include "rgb_image.h"
#include "shader_library.h"

namespace vael_host {

struct PreviewScene {
  std::array<float, 3> surface;     // the cube's base colour, 0 to 255
  std::array<float, 3> background;  // 0 to 255
};

// A pale cube, so that the default clouds (a dark grey-teal) show on it, on a dusk blue that
// tells the cube's outline apart.
inline constexpr PreviewScene kPreviewScene = {{240.0f, 228.0f, 204.0f}, {46.0f, 62.0f, 86.0f}};

struct SampleCounts {
  std::uint64_t shaded = 0;   // samples handed to the shader
  std::uint64_t changed = 0;  // samples whose destination the shader wrote
};

struct Preview {
  RgbImage image;
  SampleCounts counts;
  double seconds;  // the rendering's wall-clock time
};

// Renders a picture of size with the noise samplers, four samples a pixel, its rows dealt out
// one at a time to threadCount threads (this one among them); the image and the counts are
// the same for any count. Shades on all of them at once (call rules: vael/shader_exports.h).
Preview RenderPreview(const ShaderLibrary& shader, const PreviewScene& scene, ImageSize size,
                      int threadCount);

}  // namespace vael_host
