// Each expression is first tried as a short double evaluation with a proven error bound and
// SurelyRounded; only near a float midpoint, with heavy cancellation or at the range's ends
// does the exact evaluation run. It rests on three facts about doubles: the product of two
// floats is exact (24 + 24 bits), so is the product of a float and a float midpoint (24 + 25),
// and TwoSum gives the rounding error of a sum exactly.
#include "core/exact_rounding.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/quiet_float.h"

namespace vael {
namespace {

constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

// Short evaluations stay below this, so that SurelyRounded cannot overflow on the way.
constexpr double kShortRangeLimit = 0x1p127;

constexpr std::uint64_t kDoubleSign = 0x8000000000000000u;
constexpr std::uint64_t kDoubleFraction = 0x000FFFFFFFFFFFFFu;

// IEEE results, but an infinity meeting a zero, or two opposite infinities, give NaN
// without raising the invalid-operation exception.
double QuietProduct(double a, double b) {
  if ((std::isinf(a) && b == 0.0) || (std::isinf(b) && a == 0.0)) return kQuietNaN;
  return a * b;
}

double QuietSum(double a, double b) {
  if (std::isinf(a) && std::isinf(b) && a != b) return kQuietNaN;
  return a + b;
}

// A mix of atZero and atOne by factor (blend or interpolation) with an infinite operand. At
// the ends the plain reading holds: factor 0 gives atZero and factor 1 gives atOne, unless the
// side left out is NaN. Elsewhere the formula's value, which the caller evaluated quietly.
[[gnu::always_inline]] inline float MixWithInfinity(double factor, float atZero, float atOne,
                                                    double formula) {
  if (factor == 0 && !std::isnan(atOne)) return atZero;
  if (factor == 1 && !std::isnan(atZero)) return atOne;
  return static_cast<float>(formula);
}

// sum + error == a + b exactly (Knuth's TwoSum; no overflow can occur on float-sized data).
struct Split {
  double sum;
  double error;
};

Split TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return {sum, (a - aPart) + (b - bPart)};
}

// The exact x + y + z as head + tail, head the sum rounded to a double (or next to it) and
// tail of exactly the right sign. Every operand here is a float or a product of two floats or
// of a float and a float midpoint, so every partial sum is a multiple of 2^-299: nothing
// underflows, and each TwoSum is exact.
//   head = RN(first.sum + errors.sum); tail = (total.error + errors.error), rounded.
// errors.error is nonzero only when x + yz.sum was inexact; then Sterbenz's lemma gives
// |yz.sum| <= 2 |first.sum|, so |errors.sum| <= 3u |first.sum| and |errors.error| < 3.01 u^2
// |head|. total.error is at most half the gap from head to its neighbour on its side. So the
// tail is less than that whole gap: head + tail lies strictly between head's two neighbours,
// and its rounded sum is zero only when the tail is.
struct ExactSum {
  double head;
  double tail;
};

ExactSum SumOfThree(double x, double y, double z) {
  const Split yz = TwoSum(y, z);
  const Split first = TwoSum(x, yz.sum);
  const Split errors = TwoSum(first.error, yz.error);
  const Split total = TwoSum(first.sum, errors.sum);
  return {total.sum, total.error + errors.error};
}

// Whether x lies exactly halfway between two adjacent floats (2^128 counting as the float
// after FLT_MAX). A float keeps 24 significant bits, fewer below 2^-126.
bool IsFloatMidpoint(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x) & ~kDoubleSign;
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  if (exponent > 127 || exponent < -150) return false;
  const int dropped = exponent >= -126 ? 29 : 29 + (-126 - exponent);
  const std::uint64_t significand = (bits & kDoubleFraction) | (std::uint64_t{1} << 52);
  const std::uint64_t droppedBits = significand & ((std::uint64_t{1} << dropped) - 1);
  return droppedBits == std::uint64_t{1} << (dropped - 1);
}

// The float nearest to head + tail. No float midpoint other than head lies between head and
// head + tail (see SumOfThree), so only a midpoint head needs the tail's sign: moving head one
// double toward the tail decides the tie the way the exact value does.
[[gnu::always_inline]] inline float NearestFloat(const ExactSum& sum) {
  if (sum.head == 0) return 0.0f;  // the exact sum is zero: +0, as IEEE addition gives
  double head = sum.head;
  if (sum.tail != 0 && IsFloatMidpoint(head)) {
    const bool awayFromZero = (sum.tail > 0) == (head > 0);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(head);
    head = std::bit_cast<double>(awayFromZero ? bits + 1 : bits - 1);
  }
  return static_cast<float>(head);
}

// Where both addends are zero the exact value is a signed zero, which IEEE addition gives.
[[gnu::always_inline]] inline float SignedZeroOrNearest(double addend, double otherAddend,
                                                        const ExactSum& exact) {
  if (addend == 0 && otherAddend == 0) return static_cast<float>(addend + otherAddend);
  return NearestFloat(exact);
}

// The exact blend of finite operands: (1 - w) k + w s = k - w k + w s, each product exact.
// Out of line (and counted by scripts/exact-path-share.sh), so its float comes back as bits.
[[gnu::noinline]] std::uint32_t ExactBlendOfSharesBits(double weight, double cloud,
                                                       double cloudShare, double surfaceShare) {
  return BitsOf(SignedZeroOrNearest(cloudShare, surfaceShare,
                                    SumOfThree(cloud, -(weight * cloud), surfaceShare)));
}

[[gnu::always_inline]] inline float NextFloatUp(float value) {
  if (value == 0) return std::numeric_limits<float>::denorm_min();
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return std::bit_cast<float>(value > 0 ? bits + 1 : bits - 1);
}

[[gnu::always_inline]] inline float NextFloatDown(float value) { return -NextFloatUp(-value); }

// The exact quotient of finite operands, with sum = addend + otherAddend exactly and
// approximate = dividend / sum.head within 2.01 u of it. The only float midpoint that can lie
// between the two is the one nearest to the approximation; the sign of
// |dividend| - midpoint x |sum|, a sum of three exact terms, says on which side the exact
// quotient lies.
[[gnu::noinline, gnu::cold]] std::uint32_t ExactQuotientBits(float dividend, float addend,
                                                             float otherAddend,
                                                             double approximate) {
  const double magnitude = Magnitude(approximate);
  // Beyond 2^128 (1 - 2.01 u) the exact quotient is past the overflow edge as well.
  if (magnitude >= 0x1p128) return BitsOf(static_cast<float>(approximate * 2));
  float below;
  float above;
  if (magnitude >= kFloatMax) {
    below = kFloatMax;
    above = kFloatInfinity;
  } else {
    const float nearest = static_cast<float>(magnitude);
    below = magnitude >= nearest ? nearest : NextFloatDown(nearest);
    above = magnitude >= nearest ? NextFloatUp(nearest) : nearest;
  }
  const double midpoint =
      above == kFloatInfinity ? kFloatOverflowEdge : (double{below} + double{above}) / 2;
  const double sumSign = (double{addend} + double{otherAddend}) > 0 ? 1.0 : -1.0;
  const ExactSum excess = SumOfThree(Magnitude(dividend), -sumSign * (midpoint * addend),
                                     -sumSign * (midpoint * otherAddend));
  float chosen;
  if (excess.head > 0) {
    chosen = above;
  } else if (excess.head < 0) {
    chosen = below;
  } else {
    chosen = (std::bit_cast<std::uint32_t>(below) & 1) == 0 ? below : above;
  }
  if (chosen == kFloatInfinity) return BitsOf(static_cast<float>(approximate * 2));  // overflows
  return BitsOf((dividend < 0) == (sumSign < 0) ? chosen : -chosen);
}

}  // namespace

// Short evaluation, finite operands: wHat = RN(1 - w), c = RN(wHat k), s' = w s (exact),
// a = RN(c + s'). Then |a - exact| <= u |a| / (1 - u) + 2.0001 u |c|: the first term from the
// last sum, the second from the two roundings inside c. With |c| <= 8 |a| that is under 17.1 u
// |a|, inside SurelyRounded's 30 u; where c and s' have one sign, |c| <= |a| (1 + u) always.
[[gnu::noinline]] std::uint32_t RoundedBlendBits(float weight, float cloud, float surface) {
  const double w = weight;
  const double cloudShare = QuietProduct(1.0 - w, cloud);
  const double surfaceShare = QuietProduct(w, surface);
  const double approximation = QuietSum(cloudShare, surfaceShare);
  if (!IsFinite(w)) return BitsOf(static_cast<float>(approximation));
  if (!IsFinite(cloud) || !IsFinite(surface))
    return BitsOf(MixWithInfinity(w, cloud, surface, approximation));
  float rounded;
  if (std::isless(Magnitude(approximation), kShortRangeLimit) &&
      Magnitude(cloudShare) <= 8 * Magnitude(approximation) &&
      SurelyRounded(approximation, rounded))
    return BitsOf(rounded);
  return ExactBlendOfSharesBits(w, cloud, cloudShare, surfaceShare);
}

[[gnu::noinline, gnu::cold]] std::uint32_t ExactBlendBits(float weight, float cloud,
                                                          float surface) {
  const double w = weight;
  return ExactBlendOfSharesBits(w, cloud, (1.0 - w) * cloud, w * surface);
}

// Morphing runs once per entry point call, so it goes straight to the exact evaluation:
// target + t (value - target) = target - t target + t value, each product exact.
std::uint32_t RoundedInterpolationBits(float target, float factor, float value) {
  const double t = factor;
  const double change = QuietProduct(t, QuietSum(value, -double{target}));
  if (!IsFinite(t)) return BitsOf(static_cast<float>(QuietSum(target, change)));
  if (!IsFinite(target) || !IsFinite(value))
    return BitsOf(MixWithInfinity(t, target, value, QuietSum(target, change)));
  return BitsOf(SignedZeroOrNearest(target, change, SumOfThree(target, -(t * target), t * value)));
}

// Short evaluation: q = RN(dividend / RN(addend + otherAddend)). The sum's rounding moves it
// by at most u of itself and the division adds u: q is within 2.01 u of the exact quotient.
[[gnu::noinline]] std::uint32_t RoundedQuotientBits(float dividend, float addend,
                                                    float otherAddend) {
  const double sum = QuietSum(addend, otherAddend);
  const double approximation = dividend / sum;
  if (!IsFinite(sum) || dividend == 0) return BitsOf(static_cast<float>(approximation));
  float rounded;
  if (std::isless(Magnitude(approximation), kShortRangeLimit) &&
      SurelyRounded(approximation, rounded))
    return BitsOf(rounded);
  return ExactQuotientBits(dividend, addend, otherAddend, approximation);
}

std::uint32_t LeastFloatNotBelowSumBits(float addend, float otherAddend) {
  if (!IsFinite(addend) || !IsFinite(otherAddend))
    return BitsOf(static_cast<float>(QuietSum(addend, otherAddend)));
  const Split sum = TwoSum(addend, otherAddend);
  if (sum.sum > kFloatMax) return BitsOf(kFloatInfinity);
  if (sum.sum < -kFloatMax) return BitsOf(-kFloatMax);
  // The nearest float to the rounded sum, then one step up if it is still below the exact
  // sum. |sum.error| is at most half the gap between doubles there, so a float on the other
  // side of sum.sum is also on the other side of the exact sum.
  const float nearest = static_cast<float>(sum.sum);
  const bool below = nearest < sum.sum || (nearest == sum.sum && sum.error > 0);
  return BitsOf(below ? NextFloatUp(nearest) : nearest);
}

}  // namespace vael
