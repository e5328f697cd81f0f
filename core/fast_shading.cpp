// The fast path takes settings of the usual kinds (a cloud colour of ordinary floats, a normal
// threshold in (0, 1], a band of positive width), points of zero or normal floats, samples
// that are zero or not negative, not tiny and not huge, and a surface colour of zero or normal
// channels that are finite and not negative. Then no operand of its arithmetic is subnormal and
// no result that it converts is tiny, so flush-to-zero and denormals-are-zero change nothing
// and nothing raises an exception but inexact; every error bound below holds in any rounding
// mode (an operation is then within one unit in the last place, not half of one). Each float it
// hands on is the nearest: where the renderer rounds to nearest, as two additions tell, by the
// SSE unit's own conversions, otherwise by integer arithmetic on the bits of a double. Which way
// a noisy coverage goes is left to masks rather than to jumps.
#include "core/fast_shading.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <emmintrin.h>

#include "core/exact_rounding.h"
#include "core/quiet_float.h"

namespace vael {

namespace {

// Bit patterns: a float is finite and not negative (+0 included, -0 not) exactly when its
// bits are below kInfinityBits; it is normal from kLeastNormalBits on.
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kLeastNormalBits = 0x00800000u;
constexpr std::uint32_t kLeastFastSampleBits = 0x20000000u;  // 2^-63
constexpr double kLeastNormal = 0x1p-126;
constexpr std::uint32_t kSmallestFastCloud = 0x0C800000u;  // 2^-102

constexpr int kDoubleExponentBias = 1023;
constexpr int kFloatExponentBias = 127;
constexpr std::uint64_t kDoubleSign = 0x8000000000000000u;
constexpr std::uint64_t kDoubleExponentBits = 0x7FF0000000000000u;
constexpr std::uint32_t kFloatSign = 0x80000000u;

// A double keeps 29 significand bits more than a float.
constexpr int kDroppedBits = 29;
constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);
constexpr std::uint32_t kBiasChange =
    static_cast<std::uint32_t>(kDoubleExponentBias - kFloatExponentBias) << 23;
// Half a unit in the last place of a double, relative to its leading power of two.
constexpr double kHalfDoubleUnit = 0x1p-53;
// Keeps the bits of a double that a float keeps.
constexpr std::uint64_t kKeptBitsMask = ~(2 * kDroppedHalf - 1);
// Keeps a double's sign, exponent and leading 28 significand bits (the implicit one included).
constexpr std::uint64_t kHighPartMask = ~((std::uint64_t{1} << 25) - 1);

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

// Four 32-bit words side by side in one SSE2 register.
using WordQuad = __m128i;

// The bits of three floats, and a zero.
WordQuad WordsOfFloats(float first, float second, float third) {
  return _mm_castps_si128(_mm_setr_ps(first, second, third, 0));
}

// Lanes whose words, unsigned, are below bound's: SSE2 compares only signed words, and
// flipping the top bit of both sides makes the comparison an unsigned one.
WordQuad BelowUnsigned(WordQuad words, std::uint32_t bound) {
  const WordQuad top = _mm_set1_epi32(static_cast<int>(kFloatSign));
  return _mm_cmplt_epi32(_mm_xor_si128(words, top),
                         _mm_xor_si128(_mm_set1_epi32(static_cast<int>(bound)), top));
}

// The lanes whose bits are 0 or lie from low to below low + span, as a mask of four bits: 15
// where all do.
int PassingLanes(WordQuad bits, std::uint32_t low, std::uint32_t span) {
  const WordQuad within =
      BelowUnsigned(_mm_sub_epi32(bits, _mm_set1_epi32(static_cast<int>(low))), span);
  const WordQuad zero = _mm_cmpeq_epi32(bits, _mm_setzero_si128());
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(within, zero)));
}
constexpr int kAllLanes = 15;

// The same for floats that are zero or normal, finite and not negative: such an operand means
// the same under denormals-are-zero and raises no denormal-operand exception.
int ZeroOrNormalLanes(WordQuad bits) {
  return PassingLanes(bits, kLeastNormalBits, kInfinityBits - kLeastNormalBits);
}

// Two doubles side by side in one SSE2 register, and the same bits as two 64-bit words.
// Comparisons give masks as FloatQuad's do. The bits of doubles are worked on here, in the SSE
// unit: on 32-bit x86 a double's bits taken to the general registers and back pass through
// memory, and the load waits for both halves' stores, some ten cycles each time.
using DoublePair = __m128d;
using WordPair = __m128i;

WordPair WordsOf(DoublePair pair) { return _mm_castpd_si128(pair); }
DoublePair DoublesOf(WordPair words) { return _mm_castsi128_pd(words); }
WordPair BothWords(std::uint64_t word) { return _mm_set1_epi64x(static_cast<long long>(word)); }
DoublePair BothDoubles(double value) { return _mm_set1_pd(value); }
DoublePair LoadPair(const double* first) { return _mm_loadu_pd(first); }

// The floats first, second as doubles (exactly); operands zero or normal.
DoublePair Widened(float first, float second) {
  return _mm_cvtps_pd(_mm_setr_ps(first, second, 0, 0));
}

DoublePair MagnitudesOf(DoublePair pair) {
  return DoublesOf(_mm_andnot_si128(BothWords(kDoubleSign), WordsOf(pair)));
}

// The 32 bits at the bottom of a lane (0 or 1).
std::uint32_t LowBits(WordPair words, int lane) {
  return static_cast<std::uint32_t>(
      _mm_cvtsi128_si32(lane == 0 ? words : _mm_srli_si128(words, 8)));
}

// Lanes that are zero or of a magnitude that rounds to a normal float.
DoublePair RoundToNormalFloats(DoublePair values) {
  const DoublePair magnitudes = MagnitudesOf(values);
  return _mm_or_pd(_mm_cmpeq_pd(magnitudes, _mm_setzero_pd()),
                   _mm_and_pd(_mm_cmpge_pd(magnitudes, BothDoubles(kLeastNormal)),
                              _mm_cmplt_pd(magnitudes, BothDoubles(kFloatOverflowEdge))));
}

// NearFloatMidpoint for both lanes, on the low 32 bits of each.
DoublePair NearFloatMidpoints(DoublePair approximations) {
  using Test = NearMidpointTest;
  const WordPair shifted =
      _mm_add_epi32(_mm_slli_epi32(WordsOf(approximations), Test::kAboveDroppedBits),
                    _mm_set1_epi32(static_cast<int>(Test::kOffset)));
  const WordPair near = BelowUnsigned(shifted, Test::kBound + 1);
  return DoublesOf(_mm_shuffle_epi32(near, _MM_SHUFFLE(2, 2, 0, 0)));
}

// Two ways to round doubles to the nearest floats, ties to even, for lanes that are zero or
// round to a normal float: the bits of the floats come in the low 32 bits of each lane.

// Where the renderer rounds to nearest: the SSE unit's own conversion. No lane below 2^-126
// but zero is converted as it is (flush-to-zero would change it, and it would raise
// underflow); the caller discards what such a lane gives. A zero gives +0.
struct RoundingByHardware {
  static WordPair NearestFloats(DoublePair values) {
    const __m128 floats = _mm_cvtpd_ps(_mm_max_pd(values, BothDoubles(kLeastNormal)));
    const WordPair spread = _mm_unpacklo_epi32(_mm_castps_si128(floats), _mm_setzero_si128());
    return _mm_andnot_si128(WordsOf(_mm_cmpeq_pd(values, _mm_setzero_pd())), spread);
  }
  static float Coverage(float a, float b) { return a * b; }
};

// In any rounding mode: integer arithmetic on the bits, raising nothing, flushing nothing, of
// the values' magnitudes. Adding 2^28 - 1 and the last bit kept carries into the kept bits
// exactly when the dropped ones pass the midpoint, or reach it with the kept ones odd; a carry
// out of the significand steps the exponent, as rounding up to a power of two does. A zero
// gives +0.
struct RoundingByIntegers {
  static WordPair NearestFloats(DoublePair values) {
    const WordPair magnitudes = WordsOf(MagnitudesOf(values));
    const WordPair lastKept = _mm_and_si128(_mm_srli_epi64(magnitudes, kDroppedBits), BothWords(1));
    const WordPair rounded =
        _mm_add_epi64(_mm_add_epi64(magnitudes, BothWords(kDroppedHalf - 1)), lastKept);
    const WordPair bits =
        _mm_sub_epi64(_mm_srli_epi64(rounded, kDroppedBits), BothWords(kBiasChange));
    return _mm_andnot_si128(WordsOf(_mm_cmpeq_pd(values, _mm_setzero_pd())), bits);
  }
  // The product of two floats is exact as a double.
  static float Coverage(float a, float b);
};

template <typename Rounding>
float NearestFloat(double value) {
  return FloatOfBits(LowBits(Rounding::NearestFloats(_mm_set_sd(value)), 0));
}

float RoundingByIntegers::Coverage(float a, float b) {
  return NearestFloat<RoundingByIntegers>(double{a} * double{b});
}

// Whether the SSE unit rounds to nearest just now: 1 + 3/4 u (u the unit in the last place of
// 1) rounds up only to nearest and upward, 1 + 1/4 u only upward. Raises nothing but inexact.
// The sums pass through an empty asm, so that the compiler, which assumes rounding to nearest,
// leaves them to run time; after, because of its input, the value given.
template <typename After>
bool RoundingToNearest(After after) {
  DoublePair offsets = _mm_setr_pd(0x3p-54, 0x1p-54);
  asm volatile("" : "+x"(offsets) : "x"(after));
  const DoublePair sums = _mm_add_pd(BothDoubles(1.0), offsets);
  return _mm_movemask_pd(_mm_cmpeq_pd(sums, _mm_setr_pd(1.0 + 0x1p-52, 1.0))) == 3;
}

// Two of ScaleFastPoint's coordinates, from the axis first on: nonzero magnitudes in, the
// magnitudes of the floats nearest the quotients out (low 32 bits of each lane); inRange
// clears the lanes whose estimate is out of range (see ScaleFastPoint).
WordPair NearestQuotientMagnitudes(const FastShading& fast, int first, DoublePair magnitudes,
                                   DoublePair& inRange) {
  const DoublePair estimates = _mm_mul_pd(magnitudes, LoadPair(fast.divisorReciprocals + first));
  inRange = _mm_and_pd(_mm_cmpge_pd(estimates, BothDoubles(kLeastNormal)),
                       _mm_cmplt_pd(estimates, BothDoubles(kFloatMax)));
  const WordPair bits = WordsOf(estimates);
  const WordPair truncated =
      _mm_sub_epi64(_mm_srli_epi64(bits, kDroppedBits), BothWords(kBiasChange));
  const DoublePair midpoints = DoublesOf(
      _mm_or_si128(_mm_and_si128(bits, BothWords(kKeptBitsMask)), BothWords(kDroppedHalf)));
  const DoublePair halfUnits = _mm_mul_pd(
      DoublesOf(_mm_and_si128(bits, BothWords(kDoubleExponentBits))), BothDoubles(kHalfDoubleUnit));
  const DoublePair excess = _mm_sub_pd(
      _mm_sub_pd(magnitudes, _mm_mul_pd(midpoints, LoadPair(fast.divisorHighParts + first))),
      _mm_mul_pd(midpoints, LoadPair(fast.divisorLowParts + first)));
  const DoublePair allowance = _mm_mul_pd(halfUnits, MagnitudesOf(LoadPair(fast.divisors + first)));
  const DoublePair up = _mm_cmpgt_pd(excess, allowance);
  const DoublePair notBelow =
      _mm_cmpge_pd(excess, _mm_xor_pd(allowance, DoublesOf(BothWords(kDoubleSign))));
  // Up: the next float; a tie (neither up nor below): the even one of the two.
  const WordPair increment = _mm_and_si128(
      _mm_or_si128(WordsOf(up), _mm_and_si128(WordsOf(notBelow), truncated)), BothWords(1));
  return _mm_add_epi64(truncated, increment);
}

// The blend of channels first and first + 1 (first = 2: the last channel twice): in each lane
// the nearest float's bits, and undecided set where NearFloatMidpoint leaves it open or it is
// tiny (nonzero, below 2^-126). A weight w in [0, 1], surface channels s zero or normal, finite and
// not negative, cloud channels c 0 or from 2^-102 to FLT_MAX. Both shares of (1 - w) c + w s are
// then at least 0: nothing cancels, the result lies between cloud and surface (so it cannot
// overflow), and the double evaluation, three operations that each err by at most 2 u of
// their result in any rounding mode (1 - w and w s are often exact), is within 6.01 u of the
// exact value: less than 7 units in its last place, inside NearFloatMidpoint's 8. Where w = 1
// or c is 0 the evaluation is the exact product w s, which may be tiny; otherwise
// 1 - w >= 2^-24 and the result is at least 2^-126. Under rounding down 1 - 1 is -0, and so
// may be the result; the exact value is +0, and so is the float taken from it.
template <typename Rounding>
WordPair FastBlends(const FastShading& fast, DoublePair weights, DoublePair remainders, int first,
                    DoublePair surfaces, DoublePair& undecided) {
  const DoublePair approximations = _mm_add_pd(_mm_mul_pd(remainders, LoadPair(fast.cloud + first)),
                                               _mm_mul_pd(weights, surfaces));
  undecided = _mm_or_pd(NearFloatMidpoints(approximations),
                        _mm_and_pd(_mm_cmpneq_pd(approximations, _mm_setzero_pd()),
                                   _mm_cmplt_pd(approximations, BothDoubles(kLeastNormal))));
  return Rounding::NearestFloats(approximations);
}

// A zero or normal coordinate x over a finite nonzero divisor d, in magnitudes (the sign is
// put back last). The general path rounds the double nearest x / d to float; here:
// - estimate = x * (1 / d), the reciprocal rounded in the core's state: within 2^-51 of the
//   exact quotient q, relatively, far less than half a float's unit. Zero, or at least 2^-126
//   and below FLT_MAX, or the point goes to the general path; but for any normal x and
//   divisor every double below lies between 2^-460 and 2^410, so whatever the estimate, no
//   operand or result is subnormal and nothing overflows: no state but rounding matters.
// - truncated, the estimate cut to a float, and midpoint, halfway between it and the next
//   float up: 25 significand bits. The double nearest q lies within 4 units of a double of
//   the estimate, so the float nearest to it is truncated or the next float up, whichever
//   side of midpoint it lies on, and the even one where it is midpoint itself; unless it lies
//   beyond the pair by those few units, where the nearer one is still the one on its side.
// - The double nearest q is above midpoint exactly where q > midpoint + h, h half a unit of
//   midpoint's double (a tie there goes to midpoint, whose last bit is 0), that is where the
//   excess x - midpoint * d exceeds h * d (exact: h is a power of two); below it where
//   excess < -h * d. midpoint * high (25 + 28 bits) and midpoint * low (25 + 25) are exact,
//   x - midpoint * high is exact in any rounding mode (the two are within a factor 1 + 2^-22
//   of each other), and so is the excess that follows, wherever it lies within 2^53 units of
//   2^-76 midpoint * d, on whose grid everything here lies. Beyond that it is far from +-h * d
//   (below 2^24 such units) and rounding does not carry it across.
bool ScaleInAnyRounding(const FastShading& fast, const float point[3], float scaled[3]) {
  // x and y in one pair, z twice in the other; a zero coordinate is divided as 2^-126 and its
  // quotient's bits cleared afterwards.
  const DoublePair coordinates[2] = {Widened(point[0], point[1]), Widened(point[2], point[2])};
  WordPair bits[2];
  int decidedLanes = 3;
  for (int pair = 0; pair < 2; ++pair) {
    const DoublePair magnitudes = MagnitudesOf(coordinates[pair]);
    const DoublePair zeros = _mm_cmpeq_pd(magnitudes, _mm_setzero_pd());
    DoublePair inRange;
    const WordPair nearest = NearestQuotientMagnitudes(
        fast, 2 * pair, _mm_max_pd(magnitudes, BothDoubles(kLeastNormal)), inRange);
    decidedLanes &= _mm_movemask_pd(_mm_or_pd(inRange, zeros));
    // The quotient's sign, from the sign bits of coordinate and divisor, to a float's place.
    const WordPair signs = _mm_srli_epi64(
        _mm_xor_si128(
            _mm_and_si128(WordsOf(coordinates[pair]), BothWords(kDoubleSign)),
            _mm_and_si128(WordsOf(LoadPair(fast.divisors + 2 * pair)), BothWords(kDoubleSign))),
        32);
    bits[pair] = _mm_or_si128(_mm_andnot_si128(WordsOf(zeros), nearest), signs);
  }
  if (decidedLanes != 3) [[unlikely]]
    return false;
  scaled[0] = FloatOfBits(LowBits(bits[0], 0));
  scaled[1] = FloatOfBits(LowBits(bits[0], 1));
  scaled[2] = FloatOfBits(LowBits(bits[1], 0));
  return true;
}

// Where the renderer rounds to nearest, the SSE unit divides and rounds as the general path
// does in its own state. A zero or normal coordinate over a finite normal divisor gives a
// quotient that is zero or at least 2^-252, and one that is zero or rounds to a normal float
// converts to that float whatever flush-to-zero and denormals-are-zero say, raising nothing
// but inexact; the rest go to the general path before they are converted.
bool ScaleRoundingToNearest(const FastShading& fast, const float point[3], float scaled[3]) {
  const DoublePair quotients[2] = {
      _mm_div_pd(Widened(point[0], point[1]), LoadPair(fast.divisors)),
      _mm_div_pd(Widened(point[2], point[2]), LoadPair(fast.divisors + 2))};
  if ((_mm_movemask_pd(RoundToNormalFloats(quotients[0])) &
       _mm_movemask_pd(RoundToNormalFloats(quotients[1]))) != 3) [[unlikely]]
    return false;
  const __m128 floats = _mm_movelh_ps(_mm_cvtpd_ps(quotients[0]), _mm_cvtpd_ps(quotients[1]));
  _mm_storel_pi(reinterpret_cast<__m64*>(scaled), floats);
  _mm_store_ss(scaled + 2, _mm_movehl_ps(floats, floats));
  return true;
}

// Samples +0 or from 2^-63 to below 2^63: their product is +0 or from 2^-126 to below 2^126,
// and the coverage its nearest float, +0 or normal. The coverage is finite
// and not negative, and neither it nor the limits it is compared with is NaN or subnormal, so plain
// comparisons mean the same in every state and raise nothing. A coverage below the threshold (at
// most 1) is a weight in [+0, 1), and one in the band is at least the threshold: its fast weight,
// in (0, 1], stands unless it lies near a float midpoint. All three weights are worked out and
// masks select the one that applies, since a jump on a noisy coverage would be mispredicted often.
// A sample that the rule leaves alone gets its colour's bits and its destination's value back by
// the same masks, untouched by arithmetic. The renderer cannot know before the call whether a
// sample will be shaded, so both are places that the call may write, and storing back the value
// just read from them cannot be told from leaving them alone.
template <typename Rounding>
bool ShadeWith(const FastShading& fast, float a, float b, float colour[3],
               const std::uint32_t* source, std::uint32_t* destination) {
  const float coverage = Rounding::Coverage(a, b);
  const double approximation = coverage * fast.bandReciprocal;
  FloatQuad limits;
  std::memcpy(&limits, fast.ruleLimits, sizeof limits);
  // Lane 0: below the threshold; lane 1: below the band's edge; then both again.
  const QuadWords below = Everywhere(coverage) < limits;
  const QuadWords beforeEdge = __builtin_shufflevector(below, below, 1, 0, 3, 2);
  // Outside the band the approximation may be of any size; its bits are then selected away.
  const FloatQuad weights = Select(
      below, Everywhere(coverage),
      Select(beforeEdge, Everywhere(NearestFloat<Rounding>(approximation)), Everywhere(1.0f)));
  const double weight = weights[0];
  const auto inBand = static_cast<std::uint32_t>((beforeEdge & ~below)[0]);
  const bool bandUndecided = (inBand & (0u - NearFloatMidpoint(approximation))) != 0;

  const DoublePair weightPair = BothDoubles(weight);
  const DoublePair remainderPair = BothDoubles(1.0 - weight);
  DoublePair undecided[2];
  const WordPair blended[2] = {FastBlends<Rounding>(fast, weightPair, remainderPair, 0,
                                                    Widened(colour[0], colour[1]), undecided[0]),
                               FastBlends<Rounding>(fast, weightPair, remainderPair, 2,
                                                    Widened(colour[2], colour[2]), undecided[1])};
  if (bandUndecided | (_mm_movemask_pd(_mm_or_pd(undecided[0], undecided[1])) != 0)) [[unlikely]]
    return false;
  const auto shaded = static_cast<std::uint32_t>((beforeEdge | below)[0]);
  const std::uint32_t blendedBits[3] = {LowBits(blended[0], 0), LowBits(blended[0], 1),
                                        LowBits(blended[1], 0)};
  for (int channel = 0; channel < 3; ++channel)
    colour[channel] =
        FloatOfBits((blendedBits[channel] & shaded) | (BitsOf(colour[channel]) & ~shaded));
  *destination = (*source & shaded) | (*destination & ~shaded);
  return true;
}

}  // namespace

FastShading PrepareFastShading(const ShaderParameters& parameters, const double scaleDivisors[3],
                               float bandEdge) {
  FastShading fast{};
  for (int lane = 0; lane < 4; ++lane) {
    const double divisor = scaleDivisors[std::min(lane, 2)];
    // ScaleFastPoint takes only finite nonzero divisors; the rest are left 0, so that
    // preparing divides by nothing and raises nothing.
    if (!IsFinite(divisor) || divisor == 0) continue;
    const double magnitude = Magnitude(divisor);
    fast.divisors[lane] = divisor;
    fast.divisorReciprocals[lane] = 1.0 / magnitude;
    const double high =
        std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) & kHighPartMask);
    fast.divisorHighParts[lane] = high;
    fast.divisorLowParts[lane] = magnitude - high;
  }
  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  fast.ruleLimits[0] = fast.ruleLimits[2] = threshold;
  fast.ruleLimits[1] = fast.ruleLimits[3] = bandEdge;
  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  for (int lane = 0; lane < 4; ++lane) fast.cloud[lane] = cloud[std::min(lane, 2)];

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

bool TakesFastPath(const FastShading& fast, float a, float b, const float colour[3]) {
  return fast.sampleBitsEnd != 0 &&
         (PassingLanes(WordsOfFloats(a, b, 0), kLeastFastSampleBits,
                       fast.sampleBitsEnd - kLeastFastSampleBits) &
          ZeroOrNormalLanes(WordsOfFloats(colour[0], colour[1], colour[2]))) == kAllLanes;
}

bool ScaleFastPoint(const FastShading& fast, const float point[3], float scaled[3]) {
  const WordQuad magnitudeBits =
      _mm_and_si128(WordsOfFloats(point[0], point[1], point[2]), _mm_set1_epi32(~kFloatSign));
  if (ZeroOrNormalLanes(magnitudeBits) != kAllLanes) [[unlikely]]
    return false;
  return RoundingToNearest(point[0]) ? ScaleRoundingToNearest(fast, point, scaled)
                                     : ScaleInAnyRounding(fast, point, scaled);
}

bool ShadeFastSample(const FastShading& fast, float a, float b, float colour[3],
                     const std::uint32_t* source, std::uint32_t* destination) {
  return RoundingToNearest(a)
             ? ShadeWith<RoundingByHardware>(fast, a, b, colour, source, destination)
             : ShadeWith<RoundingByIntegers>(fast, a, b, colour, source, destination);
}

}  // namespace vael
