// The fast path takes settings of the usual kinds (a cloud colour of ordinary floats, a
// threshold in (0, 1], a band of positive width), samples that are not negative and not huge,
// and a surface colour of finite channels that are not negative. Then nothing overflows,
// nothing meets a NaN, and a double evaluation with a cheap midpoint test stands for the exact
// one; which way a noisy coverage goes is left to masks rather than to jumps.
#include "core/fast_shading.h"

#include <algorithm>
#include <cstring>

#include "core/exact_rounding.h"
#include "core/quiet_float.h"

namespace vael {

namespace {

// Bit patterns: a float is finite and not negative (+0 included, -0 not) exactly when its
// bits are below kInfinityBits.
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kSmallestFastCloud = 0x0C800000u;  // 2^-102

constexpr int kDoubleExponentBias = 1023;
constexpr int kFloatExponentBias = 127;

// The binary exponent of a positive normal double: ilogb without the C library, whose
// version here runs on the x87 unit.
int ExponentOf(double value) {
  return static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52) - kDoubleExponentBias;
}

// 2^exponent for exponents of normal floats.
float PowerOfTwo(int exponent) {
  return FloatOfBits(static_cast<std::uint32_t>(exponent + kFloatExponentBias) << 23);
}

// Cloud channels +0 or from 2^-102 to FLT_MAX.
bool FastCloud(const float cloud[3]) {
  return std::all_of(cloud, cloud + 3, [](float channel) {
    const std::uint32_t bits = BitsOf(channel);
    return bits < kInfinityBits && (bits == 0 || bits >= kSmallestFastCloud);
  });
}

// Four floats side by side, in the compilers' own vector type (one SSE register on x86), and
// their bits as words. Comparing two quads gives a mask: all ones in a lane where the
// comparison holds, zeros where it does not; selects made of bitwise operations on masks need
// no jump.
using FloatQuad = float __attribute__((vector_size(16)));
using QuadWords = std::int32_t __attribute__((vector_size(16)));

FloatQuad Everywhere(float value) { return FloatQuad{value, value, value, value}; }

FloatQuad Select(QuadWords mask, FloatQuad ifSet, FloatQuad ifClear) {
  return std::bit_cast<FloatQuad>((std::bit_cast<QuadWords>(ifSet) & mask) |
                                  (std::bit_cast<QuadWords>(ifClear) & ~mask));
}

// A weight in [0, 1], surface channels finite and not negative, cloud channels 0 or from
// 2^-102 to FLT_MAX. Both shares are then at least 0: nothing cancels, the result lies between
// cloud and surface (so it cannot overflow), and the double evaluation is within 3.01 u of the
// exact one (three roundings of terms that only add up), less than 4 units in its last place.
// Where w = 1 or the cloud channel is 0 the evaluation is the exact product w s; otherwise
// 1 - w >= 2^-24 and the result is at least 2^-126: NearFloatMidpoint decides.
float FastBlend(const FastShading& fast, float weight, int channel, float surface) {
  const double w = weight;
  const double approximation = (1.0 - w) * fast.cloud[channel] + w * surface;
  if (NearFloatMidpoint(approximation)) [[unlikely]]
    return ExactBlend(weight, static_cast<float>(fast.cloud[channel]), surface);
  return static_cast<float>(approximation);
}

}  // namespace

FastShading PrepareFastShading(const ShaderParameters& parameters, float bandEdge) {
  FastShading fast{};
  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  fast.threshold = threshold;
  fast.sharpness = sharpness;
  fast.ruleLimits[0] = fast.ruleLimits[2] = threshold;
  fast.ruleLimits[1] = fast.ruleLimits[3] = bandEdge;
  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  for (int channel = 0; channel < 3; ++channel) fast.cloud[channel] = cloud[channel];

  // The band weight's approximation, coverage x bandReciprocal, rounds twice (the sum, then
  // reciprocal and product) and is within 3.01 u of the exact weight; a threshold in (0, 1]
  // keeps band coverages from 2^-90 of the sum up, so weights lie between 2^-90 and 1 and
  // NearFloatMidpoint decides (see ShadeFastSample).
  if (!IsFinite(threshold) || !IsFinite(sharpness)) return fast;
  const double roundedSum = double{threshold} + double{sharpness};
  const bool fastSettings = roundedSum > 0 && FastCloud(cloud) && threshold > 0 && threshold <= 1 &&
                            threshold >= roundedSum * 0x1p-90;
  if (!fastSettings) return fast;
  fast.bandReciprocal = 1.0 / roundedSum;
  // Samples below 2^k in size give coverages of at most 2^2k, and approximations of band
  // weights below 2^(2k + e + 1) with e the exponent of bandReciprocal: below 2^127 where
  // 2k <= 126 - e, so rounding them to float raises nothing.
  const int sampleExponent = std::min(63, (126 - ExponentOf(fast.bandReciprocal)) >> 1);
  fast.sampleBitsEnd = BitsOf(PowerOfTwo(sampleExponent));
  return fast;
}

bool TakesFastPath(const FastShading& fast, float a, float b, const float colour[3]) {
  return BitsOf(a) < fast.sampleBitsEnd && BitsOf(b) < fast.sampleBitsEnd &&
         BitsOf(colour[0]) < kInfinityBits && BitsOf(colour[1]) < kInfinityBits &&
         BitsOf(colour[2]) < kInfinityBits;
}

// The coverage is finite and not negative, and neither it nor the limits it is compared with
// is NaN, so plain comparisons raise nothing. A coverage below the threshold (at most 1) is a
// weight in [+0, 1), and one in the band is at least the threshold: its fast weight, in
// (0, 1], stands unless it lies near a float midpoint.
// All three weights are worked out and masks select the one that applies, since a jump on a
// noisy coverage would be mispredicted often. A sample that the rule leaves alone gets its
// colour's bits and its destination's value back by the same masks, untouched by arithmetic.
// The renderer cannot know before the call whether a sample will be shaded, so both are
// places that the call may write, and storing back the value just read from them cannot be
// told from leaving them alone.
void ShadeFastSample(const FastShading& fast, float a, float b, float colour[3],
                     const std::uint32_t* source, std::uint32_t* destination) {
  const float coverage = a * b;
  const double approximation = coverage * fast.bandReciprocal;
  FloatQuad limits;
  std::memcpy(&limits, fast.ruleLimits, sizeof limits);
  // Lane 0: below the threshold; lane 1: below the band's edge; then both again.
  const QuadWords below = Everywhere(coverage) < limits;
  const QuadWords beforeEdge = __builtin_shufflevector(below, below, 1, 0, 3, 2);
  const FloatQuad weights =
      Select(below, Everywhere(coverage),
             Select(beforeEdge, Everywhere(static_cast<float>(approximation)), Everywhere(1.0f)));
  float weight = weights[0];
  const auto inBand = static_cast<std::uint32_t>((beforeEdge & ~below)[0]);
  if ((inBand & (0u - NearFloatMidpoint(approximation))) != 0) [[unlikely]]
    weight = RoundedQuotient(coverage, fast.threshold, fast.sharpness);
  const QuadWords shadedLanes = beforeEdge | below;
  for (int channel = 0; channel < 3; ++channel) {
    const FloatQuad blended = {FastBlend(fast, weight, channel, colour[channel])};
    colour[channel] = Select(shadedLanes, blended, FloatQuad{colour[channel]})[0];
  }
  const auto shaded = static_cast<std::uint32_t>(shadedLanes[0]);
  *destination = (*source & shaded) | (*destination & ~shaded);
}

}  // namespace vael
