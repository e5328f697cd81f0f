// The cloud rule for one shaded point: scale the point, take two samples from the
// renderer, and blend the cloud colour into the surface colour by their product.
#pragma once

#include <cstdint>

#include "core/fast_shading.h"
#include "core/shader_parameters.h"
#include "vael/host_tables.h"

namespace vael {

// What shading needs of a parameter set, worked out once when the set changes rather than for
// every sample. Whatever changes the set prepares it again before the next sample is shaded,
// in the core's own floating-point state (see core/floating_point_state.h).
struct PreparedShading {
  double scaleDivisors[3];   // 0.2 times each axis scale: the point is divided by these
  bool finiteScaleDivisors;  // all three finite and nonzero
  float threshold;
  float sharpness;
  float bandEdge;  // a coverage from threshold up is in the band when below this
  float cloud[3];  // red, green, blue
  FastShading fast;
};

PreparedShading PrepareShading(const ShaderParameters& parameters);

// Shades colour (red, green, blue on the 0 to 255 scale) in place and copies *source to
// *destination when it changes the colour; a sample that the rule leaves alone keeps the bits
// of both (it may get them written back). Band weights and blended channels are the exact
// values rounded once to float, the same bits in every floating-point state in which the
// inexact exception is masked: the usual samples take a path that gives them in any state
// without touching it, the rest run in the core's own. The caller's control bits come back as
// they were, with every flag that was set, the samplers' too, and no flag added but inexact.
// Which way the usual samples take is decided before the samplers run, so they must return
// with the control bits they were called with. Never divides by zero, never hands a sampler a
// coordinate that is not finite, and traps on no exception. Always returns 1.
int ShadeSample(const PreparedShading& shading, float x, float y, float z, float colour[3],
                const std::uint32_t* source, std::uint32_t* destination,
                const HostSamplerFunctions& samplers);

}  // namespace vael
