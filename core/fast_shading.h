// The fast path of the cloud rule: the same bits as the general path, for the settings, points
// and samples that renderers hand over nearly always, in whatever floating-point state the
// renderer runs in, without reading or writing a control register. Its gates are prepared
// here, beside the code whose proofs rest on them.
#pragma once

#include <cstdint>

#include "core/shader_parameters.h"

namespace vael {

struct FastShading {
  // Per axis in the order x, y, z, z, so that two SSE registers hold the three: the divisor,
  // its magnitude's reciprocal, and the magnitude's leading 28 significand bits and the rest.
  alignas(16) double divisors[4];
  alignas(16) double divisorReciprocals[4];
  alignas(16) double divisorHighParts[4];
  alignas(16) double divisorLowParts[4];
  // threshold, bandEdge and both again: one comparison takes the coverage to both
  alignas(16) float ruleLimits[4];
  alignas(16) double cloud[4];  // red, green, blue, blue
  double bandReciprocal;        // 1 / (threshold + sharpness rounded to double)
  // Samples whose bits lie below this may take the fast path (not negative, and small
  // enough): none where the settings do not allow it.
  std::uint32_t sampleBitsEnd;
};

// scaleDivisors: what the point is divided by, which ScaleFastPoint needs finite and nonzero;
// bandEdge: the least float not below threshold + sharpness, or -infinity for an empty band.
FastShading PrepareFastShading(const ShaderParameters& parameters, const double scaleDivisors[3],
                               float bandEdge);

// Divides the point by the divisors, rounds each quotient to the nearest double and that to
// the nearest float, as the general path does in its own state; false, with nothing written,
// where the fast path cannot (a subnormal, infinite or NaN coordinate, a quotient beyond the
// normal float range).
bool ScaleFastPoint(const FastShading& fast, const float point[3], float scaled[3]);

// Whether the fast path may shade these samples over this surface.
bool TakesFastPath(const FastShading& fast, float a, float b, const float colour[3]);

// The cloud rule for samples and a surface that TakesFastPath accepts: colour and destination
// as ShadeSample describes them. False, with nothing written, where a result lies too near a
// tie between two floats, or below the normal float range, to be decided here: the general
// path decides those.
bool ShadeFastSample(const FastShading& fast, float a, float b, float colour[3],
                     const std::uint32_t* source, std::uint32_t* destination);

}  // namespace vael
