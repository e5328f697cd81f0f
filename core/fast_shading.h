// The fast path of the cloud rule: the same results as the general path, for the settings
// and samples that renderers hand over nearly always, with one jump-free decision per sample.
// Its gates are prepared here, beside the code whose proofs rest on them.
#pragma once

#include <cstdint>

#include "core/shader_parameters.h"

namespace vael {

struct FastShading {
  // threshold, bandEdge and both again: one comparison takes the coverage to both
  alignas(16) float ruleLimits[4];
  double bandReciprocal;  // 1 / (threshold + sharpness rounded to double)
  double cloud[3];        // red, green, blue
  float threshold;
  float sharpness;
  // Samples whose bits lie below this may take the fast path (not negative, and small
  // enough): none where the settings do not allow it.
  std::uint32_t sampleBitsEnd;
};

// bandEdge: the least float not below threshold + sharpness, or -infinity for an empty band.
FastShading PrepareFastShading(const ShaderParameters& parameters, float bandEdge);

// Whether the fast path shades these samples over this surface.
bool TakesFastPath(const FastShading& fast, float a, float b, const float colour[3]);

// The cloud rule for samples and a surface that TakesFastPath accepts: colour and destination
// as ShadeSample describes them.
void ShadeFastSample(const FastShading& fast, float a, float b, float colour[3],
                     const std::uint32_t* source, std::uint32_t* destination);

}  // namespace vael
