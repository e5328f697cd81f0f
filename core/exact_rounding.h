// Float results of the shader's three mixed expressions, each the exact value over its float
// operands rounded once to the nearest float, ties to even. Written by hand: no FMA
// instruction can be relied on in a 32-bit Windows renderer, and no library fma there is
// proven correctly rounded; doubles with error-free sums do the work instead.
#pragma once

#include <bit>
#include <cstdint>

#include "core/quiet_float.h"

namespace vael {

// The test that lets a double evaluation stand for the exact value: rounded is
// approximation rounded to float, and the answer says whether that is also the exact value
// rounded. approximation must lie within 30 u |approximation| of the exact value (u = 2^-53,
// a double's unit roundoff). The two products below are then one on either side of the exact
// value (each is off by at most u of itself, and the margin is 32 u), and rounding is
// monotone: when both give the same float, so do the exact value and approximation. Fails
// only within a relative 2^-48 of a float midpoint (or of the float overflow edge, which is
// one), a chance of about 2^-23. Raises nothing but inexact (and underflow below the float
// normal range) while |approximation| <= FLT_MAX (1 + 2^-26).
inline bool SurelyRounded(double approximation, float& rounded) {
  constexpr double kMargin = 0x1p-48;
  rounded = static_cast<float>(approximation);
  const float above = static_cast<float>(approximation * (1 + kMargin));
  const float below = static_cast<float>(approximation * (1 - kMargin));
  return above == below;
}

// A cheaper test for approximations known to be at least 2^-126 in size (or exactly right):
// whether one within 8 units in its last place (of a double) of the exact value may round
// otherwise than the exact value. A double keeps 29 bits more than a float in that range; the
// approximation's float midpoint, if one is near, is where those 29 bits read 1000...0, and
// the exact value can lie on its other side only if they are within 8 of that. Near 2^-126
// and powers of two the nearest midpoint is millions of those units away.
// The 29 bits are the low word's; shifted to its top (the bits above them fall out), with the
// offset and the bound shifted alike, the test is one lea and one comparison on x86.
struct NearMidpointTest {
  static constexpr std::uint32_t kSlack = 8;
  static constexpr std::uint32_t kDroppedMidpoint = 0x10000000u;
  static constexpr int kAboveDroppedBits = 3;
  static constexpr std::uint32_t kOffset = (kSlack - kDroppedMidpoint) << kAboveDroppedBits;
  static constexpr std::uint32_t kBound = (2 * kSlack) << kAboveDroppedBits;
};

inline bool NearFloatMidpoint(double approximation) {
  using Test = NearMidpointTest;
  const auto low = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(approximation));
  return (low << Test::kAboveDroppedBits) + Test::kOffset <= Test::kBound;
}

// The evaluations run out of line, and each hands back its float as bits, in an integer
// register: on 32-bit x86 a float result would come back on the x87 stack, where loading a
// subnormal raises the denormal-operand exception (a trap where a renderer unmasks it). The
// inline functions below turn the bits back into floats.
std::uint32_t RoundedBlendBits(float weight, float cloud, float surface);
std::uint32_t ExactBlendBits(float weight, float cloud, float surface);
std::uint32_t RoundedInterpolationBits(float target, float factor, float value);
std::uint32_t RoundedQuotientBits(float dividend, float addend, float otherAddend);
std::uint32_t LeastFloatNotBelowSumBits(float addend, float otherAddend);

// (1 - weight) x cloud + weight x surface, rounded once. Non-finite operands follow the IEEE
// rules of that formula evaluated in double, but quietly: no invalid-operation exception;
// except at the ends, where a weight of exactly 0 gives the cloud and exactly 1 the surface
// even when the other one is infinite (the formula would make NaN of 0 x infinity).
inline float RoundedBlend(float weight, float cloud, float surface) {
  return FloatOfBits(RoundedBlendBits(weight, cloud, surface));
}

// The same for finite operands only, without first trying the short evaluation: for callers
// whose own short evaluation came too near a float midpoint.
inline float ExactBlend(float weight, float cloud, float surface) {
  return FloatOfBits(ExactBlendBits(weight, cloud, surface));
}

// target + factor x (value - target), rounded once; non-finite operands as for RoundedBlend,
// a factor of exactly 0 giving target and exactly 1 giving value.
inline float RoundedInterpolation(float target, float factor, float value) {
  return FloatOfBits(RoundedInterpolationBits(target, factor, value));
}

// dividend / (addend + otherAddend), the sum exact and the quotient rounded once. The caller
// guarantees that the sum is not zero and that dividend is finite.
inline float RoundedQuotient(float dividend, float addend, float otherAddend) {
  return FloatOfBits(RoundedQuotientBits(dividend, addend, otherAddend));
}

// The least float not below the exact addend + otherAddend (-FLT_MAX for sums below it,
// infinity above FLT_MAX, NaN for NaN): so for every float v, v < that float exactly when
// v < addend + otherAddend. Quiet for every operand.
inline float LeastFloatNotBelowSum(float addend, float otherAddend) {
  return FloatOfBits(LeastFloatNotBelowSumBits(addend, otherAddend));
}

}  // namespace vael
