// The fast path takes what its gates let through, each gate a test on the bits of floats:
// - settings: every divisor finite and nonzero; a threshold t from 2^-126 to 1, a sharpness
//   zero or normal and a band edge from 2^-126 up, with S = t + sharpness (rounded to double)
//   positive and at most 2^40 t; cloud channels k +0 or from 2^-102 to FLT_MAX;
// - point coordinates that are zero or whose quotients by their divisors lie from
//   2^-126 (1 + 2^-21) to FLT_MAX (1 - 2^-21), judged before the samplers are called;
// - surface channels s +0 or from 2^-46 to FLT_MAX: blue judged with the point, red and green
//   with the samples, as the four lanes of a quad allow;
// - samples a, b +0 or from 2^-40 to below 2^K, where 2K <= 126 - e for R = 1 / S rounded,
//   2^e <= R < 2^(e + 1) (K at most 63).
// Then the coverage v, the float nearest ab, is +0 or from 2^-80 to 2^2K. The weight w is v
// below the threshold, v / (t + sharpness) from 2^-41 to 1 in the band, 1 for a sample left
// alone: 0 or at least 2^-80, and w s is 0 or at least 2^-126. The band weight's
// approximation v R is 0 or from 2^-120 to 2^127, and each blend (1 - w) k + w s lies between
// k and s and is 0 or at least 2^-126 (see ShadeWith). So no operand of the arithmetic below is
// subnormal, infinite or NaN, and no result that it converts to float is tiny or beyond
// FLT_MAX's rounding: flush-to-zero and denormals-are-zero change nothing, and nothing raises an
// exception but inexact. Only the rounding mode matters. Where the renderer rounds to
// nearest, as a probe tells before the samplers are called, the SSE unit's own arithmetic
// gives the default state's bits; otherwise integer arithmetic on the bits of doubles rounds,
// and every error bound below holds in any mode (an operation is then within one unit in the
// last place, not half of one).
#include "core/fast_shading.h"

#include <algorithm>
#include <bit>

#include <emmintrin.h>

#include "core/exact_rounding.h"
#include "core/quiet_float.h"

namespace vael {

namespace {

// Bit patterns: a float is finite and not negative (+0 included, -0 not) exactly when its
// bits are below kInfinityBits; it is normal from kLeastNormalBits on.
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kLeastNormalBits = 0x00800000u;
constexpr std::uint32_t kLeastFastSurfaceBits = 0x28800000u;  // 2^-46
constexpr std::uint32_t kLeastFastSampleBits = 0x2B800000u;   // 2^-40
constexpr std::uint32_t kSmallestFastCloud = 0x0C800000u;     // 2^-102
constexpr double kLeastNormal = 0x1p-126;
constexpr double kLeastBandShare = 0x1p-40;  // of S, that the threshold must reach
// Coordinate bounds are the ends of the quotient range moved by this and rounded to floats,
// which moves them by 2^-24 at most.
constexpr double kQuotientMargin = 0x1p-20;

constexpr int kDoubleExponentBias = 1023;
constexpr int kFloatExponentBias = 127;
constexpr std::uint64_t kDoubleSign = 0x8000000000000000u;
constexpr std::uint64_t kDoubleExponentBits = 0x7FF0000000000000u;
constexpr std::uint32_t kWordTop = 0x80000000u;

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

// Four 32-bit words side by side in one SSE2 register, and two doubles; the same bits as two
// 64-bit words. Comparisons give masks: all ones in a lane where they hold, zeros where not.
using WordQuad = __m128i;
using DoublePair = __m128d;
using WordPair = __m128i;

WordQuad EveryWord(std::uint32_t word) { return _mm_set1_epi32(static_cast<int>(word)); }
WordPair WordsOf(DoublePair pair) { return _mm_castpd_si128(pair); }
DoublePair DoublesOf(WordPair words) { return _mm_castsi128_pd(words); }
WordPair BothWords(std::uint64_t word) { return _mm_set1_epi64x(static_cast<long long>(word)); }
DoublePair BothDoubles(double value) { return _mm_set1_pd(value); }
DoublePair LoadPair(const double* first) { return _mm_load_pd(first); }
WordQuad LoadKeys(const std::int32_t* keys) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(keys));
}
int SignsOf(WordQuad words) { return _mm_movemask_ps(_mm_castsi128_ps(words)); }

// The floats first, second as doubles (exactly); operands zero or normal.
DoublePair Widened(float first, float second) {
  return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_set_ss(first), _mm_set_ss(second)));
}

// The words of the low floats of four registers, side by side. Each float comes alone: a
// renderer stores the surface's channels one by one just before the call, and a load that
// spans two stores waits until they reach the cache.
WordQuad WordsOf(__m128 first, __m128 second, __m128 third, __m128 fourth) {
  return _mm_castps_si128(
      _mm_movelh_ps(_mm_unpacklo_ps(first, second), _mm_unpacklo_ps(third, fourth)));
}

DoublePair MagnitudesOf(DoublePair pair) {
  return DoublesOf(_mm_andnot_si128(BothWords(kDoubleSign), WordsOf(pair)));
}

// A word v passes a gate when it is 0 or low <= v < end, for 2 <= low <= end: when v - 1 (0
// wrapping to 2^32 - 1) is above low - 2 and v is not above end - 1, as unsigned comparisons.
// SSE2 compares signed words only, and flipping the top bit of both sides makes an unsigned
// comparison a signed one: the keys are low - 2 and end - 1 so flipped, v - 1 flipped is
// v + 2^31 - 1, and v flipped is v + 2^31.
void SetGateLane(FastGate& gate, int lane, std::uint32_t low, std::uint32_t end) {
  gate.lowKeys[lane] = static_cast<std::int32_t>((low - 2) ^ kWordTop);
  gate.endKeys[lane] = static_cast<std::int32_t>((end - 1) ^ kWordTop);
}

// The lanes that pass, as a mask of four bits.
constexpr int kAllLanes = 15;
int PassingLanes(WordQuad words, const FastGate& gate) {
  const WordQuad aboveLow =
      _mm_cmpgt_epi32(_mm_add_epi32(words, EveryWord(kWordTop - 1)), LoadKeys(gate.lowKeys));
  const WordQuad beyondEnd =
      _mm_cmpgt_epi32(_mm_add_epi32(words, EveryWord(kWordTop)), LoadKeys(gate.endKeys));
  return SignsOf(_mm_andnot_si128(beyondEnd, aboveLow));
}

// NearFloatMidpoint for four approximations, given the low 32 bits of each, as a mask.
int NearFloatMidpointLanes(WordQuad lowWords) {
  using Test = NearMidpointTest;
  const WordQuad shifted = _mm_add_epi32(_mm_slli_epi32(lowWords, Test::kAboveDroppedBits),
                                         EveryWord(Test::kOffset ^ kWordTop));
  return SignsOf(_mm_cmplt_epi32(shifted, EveryWord((Test::kBound + 1) ^ kWordTop)));
}

// Two ways to round doubles, zero or of a magnitude that rounds to a normal float, to the
// nearest floats, ties to even: two lanes in, the floats in the low two lanes out.

// Where the renderer rounds to nearest: the SSE unit's own conversions and multiplication.
struct RoundingByHardware {
  static constexpr bool kToNearest = true;
  static __m128 NearestFloats(DoublePair values) { return _mm_cvtpd_ps(values); }
  static __m128 Coverage(__m128 a, __m128 b) { return _mm_mul_ss(a, b); }
};

// In any rounding mode: integer arithmetic on the bits of the values' magnitudes, raising
// nothing. Adding 2^28 - 1 and the last bit kept carries into the kept bits exactly when the
// dropped ones pass the midpoint, or reach it with the kept ones odd; a carry out of the
// significand steps the exponent, as rounding up to a power of two does. A zero gives +0.
struct RoundingByIntegers {
  static constexpr bool kToNearest = false;
  static WordPair NearestBits(DoublePair values) {
    const WordPair magnitudes = WordsOf(MagnitudesOf(values));
    const WordPair lastKept = _mm_and_si128(_mm_srli_epi64(magnitudes, kDroppedBits), BothWords(1));
    const WordPair rounded =
        _mm_add_epi64(_mm_add_epi64(magnitudes, BothWords(kDroppedHalf - 1)), lastKept);
    const WordPair bits =
        _mm_sub_epi64(_mm_srli_epi64(rounded, kDroppedBits), BothWords(kBiasChange));
    return _mm_andnot_si128(WordsOf(_mm_cmpeq_pd(values, _mm_setzero_pd())), bits);
  }
  static __m128 NearestFloats(DoublePair values) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(NearestBits(values), _MM_SHUFFLE(3, 3, 2, 0)));
  }
  // The product of two floats is exact as a double.
  static __m128 Coverage(__m128 a, __m128 b) {
    return NearestFloats(_mm_set_sd(double{_mm_cvtss_f32(a)} * double{_mm_cvtss_f32(b)}));
  }
};

// Two of ScaleInAnyRounding's coordinates, from the axis first on: nonzero magnitudes in, the
// magnitudes of the floats nearest the quotients out (low 32 bits of each lane).
WordPair NearestQuotientMagnitudes(const FastShading& fast, int first, DoublePair magnitudes) {
  const DoublePair estimates = _mm_mul_pd(magnitudes, LoadPair(fast.divisorReciprocals + first));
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

// Near a tie, where the renderer rounds to nearest: what the tests flagged (nearLanes: red,
// green, blue, and the band weight's, also tested below the threshold, where the weight is the
// coverage) evaluated exactly by core/exact_rounding, written for that mode; the rest as the
// fast path has it. For what the gates let through (floats zero or normal, their products
// normal doubles) it raises nothing but inexact, whatever flush-to-zero and denormals-are-zero
// say. Whole-number colours blended by a weight of few bits land exactly on ties now and then.
[[gnu::noinline, gnu::cold]] void ShadeNearTies(const FastShading& fast, float coverage, bool below,
                                                bool shaded, float weight, int nearLanes,
                                                float colour[3], const std::uint32_t* source,
                                                std::uint32_t* destination) {
  if (!shaded) return;
  constexpr int kBandLane = 8;
  const bool exactWeight = (nearLanes & kBandLane) != 0 && !below;
  if (exactWeight) weight = RoundedQuotient(coverage, fast.threshold, fast.sharpness);
  for (int channel = 0; channel < 3; ++channel) {
    const float cloud = static_cast<float>(fast.cloud[channel]);
    colour[channel] =
        exactWeight || (nearLanes & (1 << channel)) != 0
            ? ExactBlend(weight, cloud, colour[channel])
            : static_cast<float>((1.0 - weight) * cloud + double{weight} * colour[channel]);
  }
  *destination = *source;
}

// The rule for gated samples, without a jump on the coverage, which is as noisy as the
// samples and would be mispredicted often: every weight is worked out and masks select. Beyond
// the band the exact v / (t + sharpness) is at least 1, and so is the float nearest to its
// approximation, which the minimum with 1 turns into the weight 1 of a sample left alone. Such
// a sample's blends are exact, 0 k + 1 s (magnitudes taken where rounding down makes 1 - 1 a
// -0), so its colour keeps its bits, and its destination gets its own value back: the renderer
// cannot know before the call whether a sample will be shaded, so both are places that the call
// may write, and storing back the value just read from them cannot be told from leaving them
// alone.
// Band weight: R errs by at most u of S and u of itself, the product by 2 u of itself: v R is
// within 4.01 u of the exact weight, less than 5 units in its last place. Blends: w in [0, 1],
// s >= 0 and k >= 0, so both shares are at least 0, nothing cancels, and the result lies
// between k and s; three operations that each err by at most 2 u of their result (1 - w and w s
// are often exact) put it within 6.01 u of the exact value, less than 7 units in its last
// place. NearFloatMidpoint allows 8. A blend is 0 or at least 2^-126: with k > 0 and w < 1,
// 1 - w >= 2^-24 and (1 - w) k >= 2^-126; otherwise it is w s. Rounding is monotone, so the
// approximations are too, and they stay below FLT_MAX (1 + 2^-25), which rounds to FLT_MAX.
// A false alarm (the band weight's test where the sample is not in the band) only costs time.
// Near a tie the exact evaluation decides where the renderer rounds to nearest, and the general
// path in every other mode.
template <typename Rounding>
bool ShadeWith(const FastShading& fast, const float samples[2], float colour[3],
               const std::uint32_t* source, std::uint32_t* destination) {
  const __m128 a = _mm_load_ss(samples);
  const __m128 b = _mm_load_ss(samples + 1);
  const __m128 red = _mm_load_ss(colour);
  const __m128 green = _mm_load_ss(colour + 1);
  if (PassingLanes(WordsOf(a, b, red, green), fast.samplesRedGreen) != kAllLanes) return false;
  const __m128 coverage = Rounding::Coverage(a, b);
  // Only the low lane of each register counts from here on.
  const DoublePair bandApproximation =
      _mm_mul_sd(_mm_cvtps_pd(coverage), _mm_load_sd(&fast.bandReciprocal));
  const __m128 bandOrOne = _mm_min_ss(Rounding::NearestFloats(bandApproximation), _mm_set_ss(1.0f));
  // coverage < limit, asked as "limit not <= coverage", which keeps the coverage's register.
  const __m128 below = _mm_cmpnle_ss(_mm_load_ss(&fast.threshold), coverage);
  const __m128 shaded = _mm_cmpnle_ss(_mm_load_ss(&fast.shadedBelow), coverage);
  const __m128 weight = _mm_or_ps(_mm_and_ps(below, coverage), _mm_andnot_ps(below, bandOrOne));

  const DoublePair weights = _mm_cvtps_pd(_mm_unpacklo_ps(weight, weight));
  const DoublePair remainders = _mm_sub_pd(BothDoubles(1.0), weights);
  const auto blends = [&](int first, DoublePair surfaces) {
    return _mm_add_pd(_mm_mul_pd(remainders, LoadPair(fast.cloud + first)),
                      _mm_mul_pd(weights, surfaces));
  };
  const DoublePair redGreen = blends(0, _mm_cvtps_pd(_mm_unpacklo_ps(red, green)));
  const DoublePair blue = blends(2, _mm_cvtps_pd(_mm_load_ss(colour + 2)));
  const __m128 lowWords = _mm_shuffle_ps(_mm_castpd_ps(redGreen),
                                         _mm_castpd_ps(_mm_unpacklo_pd(blue, bandApproximation)),
                                         _MM_SHUFFLE(2, 0, 2, 0));
  const int nearLanes = NearFloatMidpointLanes(_mm_castps_si128(lowWords));
  if (nearLanes != 0) [[unlikely]] {
    if constexpr (!Rounding::kToNearest) return false;
    const auto holds = [](__m128 mask) { return _mm_cvtsi128_si32(_mm_castps_si128(mask)) != 0; };
    ShadeNearTies(fast, _mm_cvtss_f32(coverage), holds(below), holds(shaded),
                  static_cast<float>(_mm_cvtsd_f64(weights)), nearLanes, colour, source,
                  destination);
    return true;
  }
  _mm_storel_pi(reinterpret_cast<__m64*>(colour), Rounding::NearestFloats(redGreen));
  _mm_store_ss(colour + 2, Rounding::NearestFloats(blue));
  const auto shadedBits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_castps_si128(shaded)));
  *destination = (*source & shadedBits) | (*destination & ~shadedBits);
  return true;
}

// The least coordinate magnitude, and the end of those, whose quotients by a divisor of this
// magnitude lie within 2^-126 (1 + 2^-21) and FLT_MAX (1 - 2^-21).
std::uint32_t LeastFastCoordinateBits(double divisorMagnitude) {
  const double least = kLeastNormal * (1 + kQuotientMargin) * divisorMagnitude;
  return least > kLeastNormal ? BitsOf(static_cast<float>(least)) : kLeastNormalBits;
}

std::uint32_t FastCoordinateEndBits(double divisorMagnitude) {
  const double end = kFloatMax * (1 - kQuotientMargin) * divisorMagnitude;
  return end < kFloatMax ? BitsOf(static_cast<float>(end)) : kInfinityBits;
}

}  // namespace

FastShading PrepareFastShading(const ShaderParameters& parameters, const double scaleDivisors[3],
                               float bandEdge) {
  FastShading fast{};
  bool usable = true;
  for (int lane = 0; lane < 4; ++lane) {
    // A divisor that is not finite and nonzero makes the settings unusable; 1 stands in for it,
    // so that neither preparing nor ScaleToNearest divides by anything else.
    double divisor = scaleDivisors[std::min(lane, 2)];
    if (!IsFinite(divisor) || divisor == 0) {
      usable = false;
      divisor = 1;
    }
    const double magnitude = Magnitude(divisor);
    fast.divisors[lane] = divisor;
    fast.divisorReciprocals[lane] = 1.0 / magnitude;
    const double high =
        std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) & kHighPartMask);
    fast.divisorHighParts[lane] = high;
    fast.divisorLowParts[lane] = magnitude - high;
    if (lane < 3)
      SetGateLane(fast.pointAndBlue, lane, LeastFastCoordinateBits(magnitude),
                  FastCoordinateEndBits(magnitude));
  }
  // Surface channels, the sign bit included: negative ones fail as words from 2^31 on.
  SetGateLane(fast.pointAndBlue, 3, kLeastFastSurfaceBits, kInfinityBits);
  SetGateLane(fast.samplesRedGreen, 2, kLeastFastSurfaceBits, kInfinityBits);
  SetGateLane(fast.samplesRedGreen, 3, kLeastFastSurfaceBits, kInfinityBits);
  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  for (int lane = 0; lane < 4; ++lane) fast.cloud[lane] = cloud[std::min(lane, 2)];
  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  fast.threshold = threshold;
  fast.sharpness = sharpness;
  fast.shadedBelow = std::max(threshold, bandEdge);
  if (!IsFinite(threshold) || !IsFinite(sharpness)) return fast;
  const double sum = double{threshold} + double{sharpness};
  usable = usable && sum > 0 && threshold >= kLeastNormal && threshold <= 1 &&
           (sharpness == 0 || Magnitude(sharpness) >= kLeastNormal) &&
           threshold >= sum * kLeastBandShare && bandEdge >= kLeastNormal && FastCloud(cloud);
  if (!usable) return fast;
  // 1 / S is at least 2^-40, so band weights are at least 2^-41, and v R at least 2^-120.
  fast.bandReciprocal = 1.0 / sum;
  // Samples below 2^K give coverages of at most 2^2K, and v R below 2^(2K + e + 1), at most
  // 2^127 where 2K <= 126 - e.
  const int sampleExponent = std::min(63, (126 - ExponentOf(fast.bandReciprocal)) >> 1);
  for (int lane = 0; lane < 2; ++lane)
    SetGateLane(fast.samplesRedGreen, lane, kLeastFastSampleBits,
                BitsOf(PowerOfTwo(sampleExponent)));
  fast.roundingProbe[0] = -0.25;
  fast.roundingProbe[1] = -0.75;
  fast.usable = true;
  return fast;
}

// The point's magnitudes and the surface's blue.
bool PassesFastGates(const FastShading& fast, float x, float y, float z, const float colour[3]) {
  const WordQuad words =
      WordsOf(_mm_set_ss(x), _mm_set_ss(y), _mm_set_ss(z), _mm_load_ss(colour + 2));
  const WordQuad magnitudesAndBlue =
      _mm_and_si128(words, _mm_setr_epi32(~kWordTop, ~kWordTop, ~kWordTop, -1));
  return PassingLanes(magnitudesAndBlue, fast.pointAndBlue) == kAllLanes;
}

bool TakesFastPath(const FastShading& fast, float x, float y, float z, const float colour[3]) {
  return fast.usable && PassesFastGates(fast, x, y, z, colour);
}

// The probe converted to integers, as sign bits: rounding to nearest gives (0, -1) from
// (-1/4, -3/4), rounding down (-1, -1), up and toward zero (0, 0); unusable settings' (0, 0)
// gives (0, 0) in every mode. Raises nothing but inexact. The probe is data, prepared with the
// settings, so that no compiler, assuming rounding to nearest, converts it ahead of time.
bool FastPathRoundsToNearest(const FastShading& fast) {
  constexpr int kNearestSigns = 2;
  return SignsOf(_mm_cvtpd_epi32(LoadPair(fast.roundingProbe))) == kNearestSigns;
}

// The SSE unit divides and rounds as the general path does in its own state; the gates keep
// every quotient within the normal float range, so that in any state nothing is raised but
// inexact, and where the renderer rounds to nearest the quotients are right.
void ScaleToNearest(const FastShading& fast, float x, float y, float z, float scaled[3]) {
  const __m128 xy = _mm_cvtpd_ps(_mm_div_pd(Widened(x, y), LoadPair(fast.divisors)));
  scaled[0] = _mm_cvtss_f32(xy);
  scaled[1] = _mm_cvtss_f32(_mm_shuffle_ps(xy, xy, _MM_SHUFFLE(1, 1, 1, 1)));
  scaled[2] = static_cast<float>(z / fast.divisors[2]);
}

// A zero or normal coordinate x over a finite nonzero divisor d, in magnitudes (the sign is
// put back last). The general path rounds the double nearest x / d to float; here:
// - estimate = x * (1 / d), the reciprocal rounded in the core's state: within 2^-51 of the
//   exact quotient q, relatively, far less than half a float's unit, and (by the gate) from
//   2^-126 to below FLT_MAX; for any normal x and divisor every double below lies between
//   2^-460 and 2^410, so no operand or result is subnormal and nothing overflows.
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
// A zero coordinate is divided as 2^-126 and its quotient's bits cleared afterwards.
void ScaleInAnyRounding(const FastShading& fast, float x, float y, float z, float scaled[3]) {
  const DoublePair coordinates[2] = {Widened(x, y), Widened(z, z)};
  WordPair bits[2];
  for (int pair = 0; pair < 2; ++pair) {
    const DoublePair magnitudes = MagnitudesOf(coordinates[pair]);
    const DoublePair zeros = _mm_cmpeq_pd(magnitudes, _mm_setzero_pd());
    const WordPair nearest = NearestQuotientMagnitudes(
        fast, 2 * pair, _mm_max_pd(magnitudes, BothDoubles(kLeastNormal)));
    // The quotient's sign, from the sign bits of coordinate and divisor, to a float's place.
    const WordPair signs = _mm_srli_epi64(
        _mm_and_si128(
            _mm_xor_si128(WordsOf(coordinates[pair]), WordsOf(LoadPair(fast.divisors + 2 * pair))),
            BothWords(kDoubleSign)),
        32);
    bits[pair] = _mm_or_si128(_mm_andnot_si128(WordsOf(zeros), nearest), signs);
  }
  scaled[0] = FloatOfBits(static_cast<std::uint32_t>(_mm_cvtsi128_si32(bits[0])));
  scaled[1] =
      FloatOfBits(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bits[0], 8))));
  scaled[2] = FloatOfBits(static_cast<std::uint32_t>(_mm_cvtsi128_si32(bits[1])));
}

bool ShadeToNearest(const FastShading& fast, const float samples[2], float colour[3],
                    const std::uint32_t* source, std::uint32_t* destination) {
  return ShadeWith<RoundingByHardware>(fast, samples, colour, source, destination);
}

bool ShadeInAnyRounding(const FastShading& fast, const float samples[2], float colour[3],
                        const std::uint32_t* source, std::uint32_t* destination) {
  return ShadeWith<RoundingByIntegers>(fast, samples, colour, source, destination);
}

}  // namespace vael
