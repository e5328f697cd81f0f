// The per-sample work: no allocation, no text, no calls but the two samplers (the exact
// evaluations in core/exact_rounding are out of line and run only near a tie).
// Renderers may run with floating-point traps unmasked, so every operation that could raise
// invalid-operation, divide-by-zero or a spurious overflow is either guarded or written out
// quietly. Only quiet comparisons (isless and friends) meet values that may be NaN.
// Samples and settings of the usual kinds take a quick path without a jump on the coverage
// (which is as random as the noise behind it); anything else takes the general path.
#include "core/shade_sample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/exact_rounding.h"

namespace vael {

namespace {

// With every scale at 1 the samplers see the point magnified five times.
constexpr double kPatternUnit = 0.2;

// Doubles of this magnitude and more round to infinity as floats.
constexpr double kFloatOverflowEdge = 0x1.ffffffp+127;

constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();

// Bit patterns: a float is finite and not negative (+0 included, -0 not) exactly when its
// bits are below kInfinityBits, and lies in [+0, 1] when they are at most kOneBits.
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kOneBits = 0x3F800000u;
constexpr std::uint32_t kSmallestOrdinaryCloud = 0x0C800000u;  // 2^-102

// Not std::fabs: one C library here implements it with x87 code.
double Magnitude(double value) { return __builtin_fabs(value); }
float Magnitude(float value) { return __builtin_fabsf(value); }

bool IsFinite(double value) { return std::isless(Magnitude(value), HUGE_VAL); }

std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Also false for NaN and infinities.
bool NarrowsToFiniteFloat(double value) {
  return std::isless(Magnitude(value), kFloatOverflowEdge);
}

// Any divisor: a zero or NaN one gives no coordinate, an infinite one gives 0.
bool ScaleCoordinate(float coordinate, double divisor, float& scaled) {
  if (!std::isless(Magnitude(coordinate), kFloatInfinity) || !std::islessgreater(divisor, 0.0))
    return false;
  const double quotient = coordinate / divisor;
  if (!NarrowsToFiniteFloat(quotient)) return false;
  scaled = static_cast<float>(quotient);
  return true;
}

// A finite nonzero divisor turns an infinite or NaN coordinate into an infinite or NaN
// quotient without an exception, so one range test covers the point as well: the sum of the
// magnitudes (a double, so it cannot overflow) is below the edge only if each of them is.
bool ScalePoint(const PreparedShading& shading, const float point[3], float scaled[3]) {
  if (shading.finiteScaleDivisors) [[likely]] {
    double quotients[3];
    for (int axis = 0; axis < 3; ++axis)
      quotients[axis] = point[axis] / shading.scaleDivisors[axis];
    if (NarrowsToFiniteFloat(Magnitude(quotients[0]) + Magnitude(quotients[1]) +
                             Magnitude(quotients[2]))) [[likely]] {
      for (int axis = 0; axis < 3; ++axis) scaled[axis] = static_cast<float>(quotients[axis]);
      return true;
    }
  }
  for (int axis = 0; axis < 3; ++axis)
    if (!ScaleCoordinate(point[axis], shading.scaleDivisors[axis], scaled[axis])) return false;
  return true;
}

// a x b as float multiplication rounds it, but an infinity times a zero gives NaN without
// raising the invalid-operation exception.
float Coverage(float a, float b) {
  if (std::isless(Magnitude(a), kFloatInfinity) && std::isless(Magnitude(b), kFloatInfinity))
      [[likely]]
    return a * b;
  if ((std::isinf(a) && b == 0) || (std::isinf(b) && a == 0))
    return std::numeric_limits<float>::quiet_NaN();
  return a * b;
}

// Returns false where the sample is to be left alone. Below the threshold the weight is the
// coverage itself; in the band above it the coverage is divided by threshold + sharpness.
// The quick band weight, for coverage from quickBandFloor up: reciprocal and product each
// round once, and the reciprocal's divisor is the sum rounded to double, off by u at most: so
// it is within 3.01 u of the exact weight, which lies between 2^-90 and 1 (NearFloatMidpoint).
bool CloudWeight(const PreparedShading& shading, float coverage, float& weight) {
  if (!std::isgreaterequal(coverage, shading.threshold)) {
    weight = coverage;
    return true;
  }
  if (!std::isless(coverage, shading.bandEdge)) return false;
  const double approximation = coverage * shading.bandReciprocal;
  if (std::isgreaterequal(coverage, shading.quickBandFloor) && !NearFloatMidpoint(approximation))
      [[likely]]
    weight = static_cast<float>(approximation);
  else
    weight = RoundedQuotient(coverage, shading.threshold, shading.sharpness);
  return true;
}

// Surface channels finite and not negative (+0 included, -0 not).
bool OrdinarySurface(const float colour[3]) {
  return BitsOf(colour[0]) < kInfinityBits && BitsOf(colour[1]) < kInfinityBits &&
         BitsOf(colour[2]) < kInfinityBits;
}

bool OrdinaryBlend(const PreparedShading& shading, float weight, const float colour[3]) {
  return BitsOf(weight) < shading.ordinaryWeightBitsEnd && OrdinarySurface(colour);
}

// The usual blend: a weight in [0, 1], surface channels finite and not negative, cloud
// channels 0 or from 2^-102 to FLT_MAX. Both shares are then at least 0: nothing cancels, the
// result lies between cloud and surface (so it cannot overflow), and the double evaluation is
// within 3.01 u of the exact one (three roundings of terms that only add up), less than 4 units
// in its last place. Where w = 1 or the cloud channel is 0 the evaluation is the exact product
// w s; otherwise 1 - w >= 2^-24 and the result is at least 2^-126: NearFloatMidpoint decides.
// Weight 1 gives back every such surface channel bit for bit.
void QuickBlend(const PreparedShading& shading, float weight, float colour[3]) {
  const double w = weight;
  const double kept = 1.0 - w;
  for (int channel = 0; channel < 3; ++channel) {
    const double approximation = kept * shading.cloud[channel] + w * colour[channel];
    colour[channel] =
        NearFloatMidpoint(approximation)
            ? ExactBlend(weight, static_cast<float>(shading.cloud[channel]), colour[channel])
            : static_cast<float>(approximation);
  }
}

void BlendColour(const PreparedShading& shading, float weight, float colour[3]) {
  if (OrdinaryBlend(shading, weight, colour)) [[likely]] {
    QuickBlend(shading, weight, colour);
    return;
  }
  for (int channel = 0; channel < 3; ++channel)
    colour[channel] =
        RoundedBlend(weight, static_cast<float>(shading.cloud[channel]), colour[channel]);
}

// Any samples and settings, one decision at a time.
[[gnu::noinline]] int ShadeAnySample(const PreparedShading& shading, float a, float b,
                                     float colour[3], const std::uint32_t* source,
                                     std::uint32_t* destination) {
  float weight;
  if (!CloudWeight(shading, Coverage(a, b), weight)) return 1;
  BlendColour(shading, weight, colour);
  *destination = *source;
  return 1;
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

// Samples in the quick range (see PrepareShading): not negative, and small enough.
bool InQuickRange(const PreparedShading& shading, float sample) {
  return BitsOf(sample) < shading.quickSampleBitsEnd;
}

// Samples in the quick range and settings that allow it (see PrepareShading). The coverage is
// then finite and not negative, and neither it nor the limits it is compared with is NaN, so
// plain comparisons raise nothing; the band weight's approximation, formed from any such
// coverage, lies below 2^127, so rounding it to float raises nothing either. A coverage below
// the threshold (at most 1) is a weight in [+0, 1), and one in the band is at least the
// threshold, which is quickBandFloor: its quick weight, in (0, 1], stands unless it lies near a
// float midpoint.
// Which way a noisy coverage goes is as random as the noise, and a jump on it would be
// mispredicted often: all three weights are worked out, and masks select the one that applies.
// A sample that the rule leaves alone gets weight 1, so its colour is written back bit for bit,
// and its destination gets its own value back. The renderer cannot know before the call
// whether a sample will be shaded, so both are places that the call may write, and storing
// back the value just read from them cannot be told from leaving them alone. (The general path
// does not write them at all.)
int ShadeOrdinarySample(const PreparedShading& shading, float a, float b, float colour[3],
                        const std::uint32_t* source, std::uint32_t* destination) {
  if (!OrdinarySurface(colour)) [[unlikely]]
    return ShadeAnySample(shading, a, b, colour, source, destination);
  const float coverage = a * b;
  const double approximation = coverage * shading.bandReciprocal;
  FloatQuad limits;
  std::memcpy(&limits, shading.ruleLimits, sizeof limits);
  // Lane 0: below the threshold; lane 1: below the band's edge; then both again.
  const QuadWords below = Everywhere(coverage) < limits;
  const QuadWords beforeEdge = __builtin_shufflevector(below, below, 1, 0, 3, 2);
  const FloatQuad weights =
      Select(below, Everywhere(coverage),
             Select(beforeEdge, Everywhere(static_cast<float>(approximation)), Everywhere(1.0f)));
  float weight = weights[0];
  const auto inBand = static_cast<std::uint32_t>((beforeEdge & ~below)[0]);
  if ((inBand & (0u - NearFloatMidpoint(approximation))) != 0) [[unlikely]]
    weight = RoundedQuotient(coverage, shading.threshold, shading.sharpness);
  QuickBlend(shading, weight, colour);
  const auto shaded = static_cast<std::uint32_t>((beforeEdge | below)[0]);
  *destination = (*source & shaded) | (*destination & ~shaded);
  return 1;
}

}  // namespace

PreparedShading PrepareShading(const ShaderParameters& parameters) {
  PreparedShading shading{};
  const float scales[3] = {parameters.xScale, parameters.yScale, parameters.zScale};
  shading.finiteScaleDivisors = true;
  for (int axis = 0; axis < 3; ++axis) {
    const double divisor = kPatternUnit * scales[axis];
    shading.scaleDivisors[axis] = divisor;
    shading.finiteScaleDivisors =
        shading.finiteScaleDivisors && IsFinite(divisor) && std::islessgreater(divisor, 0.0);
  }

  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  shading.threshold = threshold;
  shading.sharpness = sharpness;
  // The band holds no coverage when threshold + sharpness is zero (finite floats sum to a
  // double 0 exactly then), NaN or -inf: an edge of -inf says so.
  const bool finiteSum = IsFinite(threshold) && IsFinite(sharpness);
  const double roundedSum = finiteSum ? double{threshold} + double{sharpness} : 0.0;
  const float edge = LeastFloatNotBelowSum(threshold, sharpness);
  const bool emptyBand = (finiteSum && roundedSum == 0) || std::isnan(edge);
  shading.bandEdge = emptyBand ? -kFloatInfinity : edge;
  // The quick band weight needs a positive sum and a coverage from 2^-90 of it up (and from
  // the threshold up): then weights lie between 2^-90 and 1.
  const bool quickBand = finiteSum && roundedSum > 0;
  shading.bandReciprocal = quickBand ? 1.0 / roundedSum : 0.0;
  shading.quickBandFloor =
      quickBand ? std::max(threshold, std::max(static_cast<float>(roundedSum * 0x1p-90),
                                               std::numeric_limits<float>::denorm_min()))
                : kFloatInfinity;

  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  bool ordinaryCloud = true;
  for (int channel = 0; channel < 3; ++channel) {
    const std::uint32_t bits = BitsOf(cloud[channel]);
    shading.cloud[channel] = cloud[channel];
    ordinaryCloud =
        ordinaryCloud && bits < kInfinityBits && (bits == 0 || bits >= kSmallestOrdinaryCloud);
  }
  shading.ordinaryWeightBitsEnd = ordinaryCloud ? kOneBits + 1 : 0;

  shading.ruleLimits[0] = shading.ruleLimits[2] = threshold;
  shading.ruleLimits[1] = shading.ruleLimits[3] = shading.bandEdge;
  // Samples below 2^k in size give coverages of at most 2^2k, and approximations of band
  // weights below 2^(2k + e + 1) with e = ilogb(bandReciprocal): below 2^127 where
  // 2k <= 126 - e. The general path takes the rest.
  const int reciprocalExponent = quickBand ? std::ilogb(shading.bandReciprocal) : 0;
  const int sampleExponent = std::min(63, (126 - reciprocalExponent) >> 1);
  // The quick path also wants an ordinary cloud, a band with a positive divisor, and a
  // threshold in (0, 1] that is also quickBandFloor (see ShadeOrdinarySample).
  const bool quickPath = ordinaryCloud && quickBand && threshold > 0 && threshold <= 1 &&
                         shading.quickBandFloor == threshold;
  shading.quickSampleBitsEnd = quickPath ? BitsOf(std::ldexp(1.0f, sampleExponent)) : 0;
  return shading;
}

int ShadeSample(const PreparedShading& shading, float x, float y, float z, float colour[3],
                const std::uint32_t* source, std::uint32_t* destination,
                const HostSamplerFunctions& samplers) {
  const float point[3] = {x, y, z};
  float scaled[3];
  if (!ScalePoint(shading, point, scaled)) return 1;

  float b = 0.0f;
  float a = 0.0f;
  samplers.sampleB(scaled[0], scaled[1], scaled[2], &b);
  samplers.sampleA(scaled[0], scaled[1], scaled[2], &a);

  if (InQuickRange(shading, a) && InQuickRange(shading, b)) [[likely]]
    return ShadeOrdinarySample(shading, a, b, colour, source, destination);
  return ShadeAnySample(shading, a, b, colour, source, destination);
}

}  // namespace vael
