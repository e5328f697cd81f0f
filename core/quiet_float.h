// Small float helpers that the shading and the exact rounding share: magnitudes, range tests
// and bit patterns that raise no floating-point exception for any operand, NaN included.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vael {

inline constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kFloatMax = std::numeric_limits<float>::max();

// Halfway between FLT_MAX and 2^128: doubles of this magnitude and more round to infinity as
// floats.
inline constexpr double kFloatOverflowEdge = 0x1.ffffffp+127;

// Not std::fabs: one C library here implements it with x87 code.
inline double Magnitude(double value) { return __builtin_fabs(value); }
inline float Magnitude(float value) { return __builtin_fabsf(value); }

inline bool IsFinite(double value) { return std::isless(Magnitude(value), HUGE_VAL); }

inline std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Also false for NaN and infinities.
inline bool NarrowsToFiniteFloat(double value) {
  return std::isless(Magnitude(value), kFloatOverflowEdge);
}

}  // namespace vael
