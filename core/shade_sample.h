// The cloud rule for one shaded point: scale the point, take two samples from the
// renderer, and blend the cloud colour into the surface colour by their product.
#pragma once

#include <cstdint>

#include "core/shader_parameters.h"
#include "vael/host_tables.h"

namespace vael {

// What shading needs of a parameter set, worked out once when the set changes rather than for
// every sample. Whatever changes the set prepares it again before the next sample is shaded.
struct PreparedShading {
  double scaleDivisors[3];  // 0.2 times each axis scale: the point is divided by these
  double bandReciprocal;    // 1 / (threshold + sharpness rounded to double), 0 where not > 0
  double cloud[3];          // red, green, blue
  // threshold, bandEdge and both again: one comparison takes the coverage to both
  alignas(16) float ruleLimits[4];
  float threshold;
  float sharpness;
  float bandEdge;        // a coverage from threshold up is in the band when below this
  float quickBandFloor;  // and its weight may start from bandReciprocal from this up
  // Weights whose bits lie below this blend the quick way: those in [+0, 1] where every cloud
  // channel is +0 or from 2^-102 to FLT_MAX, none otherwise.
  std::uint32_t ordinaryWeightBitsEnd;
  // Samples whose bits lie below this may take the quick path (not negative, and small enough):
  // none where the settings do not allow it.
  std::uint32_t quickSampleBitsEnd;
  bool finiteScaleDivisors;  // all three finite and nonzero
};

PreparedShading PrepareShading(const ShaderParameters& parameters);

// Shades colour (red, green, blue on the 0 to 255 scale) in place and copies *source to
// *destination when it changes the colour; a sample that the rule leaves alone keeps the bits
// of both (it may get them written back). Band weights and blended channels are the exact
// values rounded once to float. Never divides by zero, never hands a sampler a coordinate
// that is not finite, and raises no invalid-operation exception for any settings or quiet-NaN
// samples, nor overflow where the result does not overflow. Always returns 1.
int ShadeSample(const PreparedShading& shading, float x, float y, float z, float colour[3],
                const std::uint32_t* source, std::uint32_t* destination,
                const HostSamplerFunctions& samplers);

}  // namespace vael
