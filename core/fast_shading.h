// The fast path of the cloud rule: the same bits as the general path, for the settings, points,
// surfaces and samples that renderers hand over nearly always, in whatever floating-point state
// the renderer runs in, without reading or writing a control register. Its gates are prepared
// here, beside the code whose proofs rest on them.
#pragma once

#include <cstdint>

#include "core/shader_parameters.h"

namespace vael {

// Four lanes of 32-bit words, each passing when it is 0 or lies from a low to below an end
// bound; kept as the keys that two signed comparisons take (see fast_shading.cpp).
struct FastGate {
  alignas(16) std::int32_t lowKeys[4];
  alignas(16) std::int32_t endKeys[4];
};

struct FastShading {
  bool usable;  // whether the settings are of the kinds the fast path takes
  // Converted to integers, (-1/4, -3/4) tells rounding to nearest from the other modes;
  // settings that are not usable hold (0, 0), which no mode converts as it does.
  alignas(16) double roundingProbe[2];
  // By when the words are at hand: the point's magnitudes and the surface's blue before the
  // samplers are called, the samples and the surface's red and green after.
  FastGate pointAndBlue;
  FastGate samplesRedGreen;
  // Per axis in the order x, y, z, z, so that two SSE registers hold the three: the divisor,
  // its magnitude's reciprocal, and the magnitude's leading 28 significand bits and the rest.
  alignas(16) double divisors[4];
  alignas(16) double divisorReciprocals[4];
  alignas(16) double divisorHighParts[4];
  alignas(16) double divisorLowParts[4];
  alignas(16) double cloud[4];  // red, green, blue, blue
  double bandReciprocal;        // 1 / (threshold + sharpness rounded to double)
  float threshold;
  float sharpness;
  float shadedBelow;  // coverages below this are shaded: the larger of threshold and band edge
};

// scaleDivisors: what the point is divided by; bandEdge: the least float not below threshold +
// sharpness, or -infinity for an empty band.
FastShading PrepareFastShading(const ShaderParameters& parameters, const double scaleDivisors[3],
                               float bandEdge);

// Whether the point and the surface pass the gates that are judged before the samplers are
// called (the rest of the surface is judged with the samples). Where they do, ScaleToNearest
// raises nothing but inexact in any state, whatever the settings.
bool PassesFastGates(const FastShading& fast, float x, float y, float z, const float colour[3]);

// The same, and settings of the kinds that the fast path takes.
bool TakesFastPath(const FastShading& fast, float x, float y, float z, const float colour[3]);

// Whether the settings are of those kinds and the renderer rounds to nearest just now, as nearly
// every renderer does: then the SSE unit's own arithmetic gives the default state's bits.
bool FastPathRoundsToNearest(const FastShading& fast);

// The point divided by the divisors, each quotient rounded to the nearest double and that to
// the nearest float, as the general path does in its own state, for points that the fast path
// takes: the first where the fast path rounds to nearest, the second in any rounding mode.
void ScaleToNearest(const FastShading& fast, float x, float y, float z, float scaled[3]);
void ScaleInAnyRounding(const FastShading& fast, float x, float y, float z, float scaled[3]);

// The cloud rule for samples a, b over a surface that the fast path takes: colour and
// destination as ShadeSample describes them. False, with nothing written, where a sample or the
// rest of the surface is not of the kinds it takes, and, in any rounding mode (the second), where
// a result lies too near a tie between two floats to be decided there: the general path decides
// those. Where the fast path rounds to nearest (the first), ties are decided exactly in line.
bool ShadeToNearest(const FastShading& fast, const float samples[2], float colour[3],
                    const std::uint32_t* source, std::uint32_t* destination);
bool ShadeInAnyRounding(const FastShading& fast, const float samples[2], float colour[3],
                        const std::uint32_t* source, std::uint32_t* destination);

}  // namespace vael
