// The fast path takes settings of the usual kinds (a cloud colour of ordinary floats, a normal
// threshold in (0, 1], a band of positive width), points and samples of zero or normal floats,
// samples that are not negative and not huge, and a surface colour of finite channels that are
// not negative. Then no operand of its arithmetic is subnormal and no result is tiny, so
// flush-to-zero and denormals-are-zero change nothing and nothing raises an exception but
// inexact; every error bound below holds in any rounding mode (an operation is then within one
// unit in the last place, not half of one), and every float it hands on is rounded to nearest
// on the bits of a double, whatever rounding mode the renderer set. Which way a noisy coverage
// goes is left to masks rather than to jumps.
#include "core/fast_shading.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/exact_rounding.h"
#include "core/quiet_float.h"

namespace vael {

namespace {

// Bit patterns: a float is finite and not negative (+0 included, -0 not) exactly when its
// bits are below kInfinityBits; it is normal from kLeastNormalBits on.
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kLeastNormalBits = 0x00800000u;
constexpr double kLeastNormal = 0x1p-126;
constexpr std::uint32_t kSmallestFastCloud = 0x0C800000u;  // 2^-102

constexpr int kDoubleExponentBias = 1023;
constexpr int kFloatExponentBias = 127;
constexpr std::uint64_t kDoubleSign = 0x8000000000000000u;
constexpr std::uint32_t kFloatSign = 0x80000000u;

// A double keeps 29 significand bits more than a float.
constexpr int kDroppedBits = 29;
constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);
constexpr std::uint32_t kBiasChange =
    static_cast<std::uint32_t>(kDoubleExponentBias - kFloatExponentBias) << 23;

// The binary exponent of a positive normal double: ilogb without the C library, whose
// version here runs on the x87 unit.
int ExponentOf(double value) {
  return static_cast<int>(std::bit_cast<std::uint64_t>(value) >> 52) - kDoubleExponentBias;
}

// 2^exponent for exponents of normal floats.
float PowerOfTwo(int exponent) {
  return FloatOfBits(static_cast<std::uint32_t>(exponent + kFloatExponentBias) << 23);
}

// Zero or normal, of either sign: such an operand means the same under denormals-are-zero and
// raises no denormal-operand exception.
bool ZeroOrNormal(float value) {
  const std::uint32_t magnitude = BitsOf(value) & ~kFloatSign;
  return magnitude == 0 || (magnitude >= kLeastNormalBits && magnitude < kInfinityBits);
}

// +0 or normal, and with bits below end (none where end is 0).
bool ZeroOrNormalBelow(float value, std::uint32_t end) {
  const std::uint32_t bits = BitsOf(value);
  return (bits < end) & ((bits == 0) | (bits >= kLeastNormalBits));
}

// Zero, or of a magnitude that rounds to a normal float.
bool RoundsToNormalFloat(double value) {
  const double magnitude = Magnitude(value);
  return magnitude == 0 || (magnitude >= kLeastNormal && magnitude < kFloatOverflowEdge);
}

// The float nearest to |value|, ties to even, from the double's bits by integer arithmetic:
// the same in every rounding mode, raising nothing, flushing nothing. For a value that
// RoundsToNormalFloat. Adding 2^28 - 1 and the last bit kept carries into the kept bits
// exactly when the dropped ones pass the midpoint, or reach it with the kept ones odd; a
// carry out of the significand steps the exponent, as rounding up to a power of two does.
// A zero gives +0.
float NearestFloatMagnitude(double value) {
  const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(value) & ~kDoubleSign;
  const std::uint64_t rounded =
      magnitude + (kDroppedHalf - 1) + ((magnitude >> kDroppedBits) & 1);
  const std::uint32_t bits = static_cast<std::uint32_t>(rounded >> kDroppedBits) - kBiasChange;
  return FloatOfBits(magnitude == 0 ? 0 : bits);
}

// The same with value's sign.
float NearestFloat(double value) {
  const auto sign = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(value) >> 32);
  return FloatOfBits((sign & kFloatSign) | BitsOf(NearestFloatMagnitude(value)));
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

// A weight in [0, 1], surface channels zero or normal, finite and not negative, cloud channels
// 0 or from 2^-102 to FLT_MAX. Both shares are then at least 0: nothing cancels, the result
// lies between cloud and surface (so it cannot overflow), and the double evaluation, three
// operations that each err by at most 2 u of their result in any rounding mode (1 - w and
// w s are often exact), is within 6.01 u of the exact value: less than 7 units in its last
// place, inside NearFloatMidpoint's 8. Where w = 1 or the cloud channel is 0 the evaluation
// is the exact product w s, which may be tiny; otherwise 1 - w >= 2^-24 and the result is at
// least 2^-126. undecided is set where NearFloatMidpoint or the range leaves the result open.
// Under rounding down 1 - 1 is -0, and so may be the result; the exact value is +0.
float FastBlend(const FastShading& fast, double weight, int channel, float surface,
                bool& undecided) {
  const double approximation = (1.0 - weight) * fast.cloud[channel] + weight * surface;
  undecided |= NearFloatMidpoint(approximation) | !RoundsToNormalFloat(approximation);
  return NearestFloatMagnitude(approximation);
}

}  // namespace

FastShading PrepareFastShading(const ShaderParameters& parameters, float bandEdge) {
  FastShading fast{};
  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  fast.ruleLimits[0] = fast.ruleLimits[2] = threshold;
  fast.ruleLimits[1] = fast.ruleLimits[3] = bandEdge;
  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  for (int channel = 0; channel < 3; ++channel) fast.cloud[channel] = cloud[channel];

  // The band weight's approximation, coverage x bandReciprocal, errs by at most u of the sum
  // and u of the reciprocal, rounded here to nearest, and 2 u of the product, rounded in the
  // renderer's mode: within 4.01 u of the exact weight, less than 5 units in its last place.
  // A threshold in (0, 1] keeps band coverages from 2^-90 of the sum up, so weights lie
  // between 2^-90 and 1 and NearFloatMidpoint decides (see ShadeFastSample). Both limits are
  // normal, so the comparisons with them mean the same under denormals-are-zero.
  if (!IsFinite(threshold) || !IsFinite(sharpness)) return fast;
  const double roundedSum = double{threshold} + double{sharpness};
  const bool fastSettings = roundedSum > 0 && FastCloud(cloud) && threshold >= kLeastNormal &&
                            threshold <= 1 && threshold >= roundedSum * 0x1p-90 &&
                            bandEdge >= kLeastNormal;
  if (!fastSettings) return fast;
  fast.bandReciprocal = 1.0 / roundedSum;
  // Samples below 2^k in size give coverages of at most 2^2k, and approximations of band
  // weights below 2^(2k + e + 1) with e the exponent of bandReciprocal: below 2^127 where
  // 2k <= 126 - e, so rounding them to float raises nothing.
  const int sampleExponent = std::min(63, (126 - ExponentOf(fast.bandReciprocal)) >> 1);
  fast.sampleBitsEnd = BitsOf(PowerOfTwo(sampleExponent));
  return fast;
}

// A coordinate zero or normal over a finite normal divisor: in any rounding mode the quotient
// is one of the two doubles on either side of the exact one (the nearest among them), and
// neither an operand nor the quotient (from 2^-252 to 2^280 in size) is subnormal. The general
// path rounds the nearest double to float; where NearFloatMidpoint clears the quotient, no
// float midpoint is that double or lies between the two, so both give the same float.
bool ScaleFastPoint(const double divisors[3], const float point[3], float scaled[3]) {
  if (!(ZeroOrNormal(point[0]) & ZeroOrNormal(point[1]) & ZeroOrNormal(point[2])))
    [[unlikely]]
    return false;
  double quotients[3];
  bool decided = true;
  for (int axis = 0; axis < 3; ++axis) {
    quotients[axis] = point[axis] / divisors[axis];
    decided &= RoundsToNormalFloat(quotients[axis]) & !NearFloatMidpoint(quotients[axis]);
  }
  if (!decided) [[unlikely]]
    return false;
  for (int axis = 0; axis < 3; ++axis) scaled[axis] = NearestFloat(quotients[axis]);
  return true;
}

bool TakesFastPath(const FastShading& fast, float a, float b, const float colour[3]) {
  return ZeroOrNormalBelow(a, fast.sampleBitsEnd) & ZeroOrNormalBelow(b, fast.sampleBitsEnd) &
         ZeroOrNormalBelow(colour[0], kInfinityBits) &
         ZeroOrNormalBelow(colour[1], kInfinityBits) & ZeroOrNormalBelow(colour[2], kInfinityBits);
}

// Samples +0 or normal: their product is exact as a double, and the coverage its nearest
// float, normal or +0 unless the product is tiny. The coverage is finite and not negative, and
// neither it nor the limits it is compared with is NaN or subnormal, so plain comparisons mean
// the same in every state and raise nothing. A coverage below the threshold (at most 1) is a
// weight in [+0, 1), and one in the band is at least the threshold: its fast weight, in
// (0, 1], stands unless it lies near a float midpoint.
// All three weights are worked out and masks select the one that applies, since a jump on a
// noisy coverage would be mispredicted often. A sample that the rule leaves alone gets its
// colour's bits and its destination's value back by the same masks, untouched by arithmetic.
// The renderer cannot know before the call whether a sample will be shaded, so both are
// places that the call may write, and storing back the value just read from them cannot be
// told from leaving them alone.
bool ShadeFastSample(const FastShading& fast, float a, float b, float colour[3],
                     const std::uint32_t* source, std::uint32_t* destination) {
  const double product = double{a} * double{b};
  if (!RoundsToNormalFloat(product)) [[unlikely]]
    return false;
  const float coverage = NearestFloatMagnitude(product);
  const double approximation = coverage * fast.bandReciprocal;
  FloatQuad limits;
  std::memcpy(&limits, fast.ruleLimits, sizeof limits);
  // Lane 0: below the threshold; lane 1: below the band's edge; then both again.
  const QuadWords below = Everywhere(coverage) < limits;
  const QuadWords beforeEdge = __builtin_shufflevector(below, below, 1, 0, 3, 2);
  // Outside the band the approximation may be of any size; its bits are then selected away.
  const FloatQuad weights = Select(
      below, Everywhere(coverage),
      Select(beforeEdge, Everywhere(NearestFloatMagnitude(approximation)), Everywhere(1.0f)));
  const double weight = weights[0];
  const auto inBand = static_cast<std::uint32_t>((beforeEdge & ~below)[0]);
  bool undecided = (inBand & (0u - NearFloatMidpoint(approximation))) != 0;
  float blended[3];
  for (int channel = 0; channel < 3; ++channel)
    blended[channel] = FastBlend(fast, weight, channel, colour[channel], undecided);
  if (undecided) [[unlikely]]
    return false;
  const QuadWords shadedLanes = beforeEdge | below;
  for (int channel = 0; channel < 3; ++channel)
    colour[channel] = Select(shadedLanes, FloatQuad{blended[channel]}, FloatQuad{colour[channel]})[0];
  const auto shaded = static_cast<std::uint32_t>(shadedLanes[0]);
  *destination = (*source & shaded) | (*destination & ~shaded);
  return true;
}

}  // namespace vael
