// Samples and morphs whose exact results lie on or right next to a float tie, or where a
// rounded sum would take the band test the wrong way, with the bits of each exact result
// rounded once. The native oracle test checks these bits against MPFR and the core; the Wine
// tests run the same cases through the real DLL, settings and all given as parameter strings.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "core/number_text.h"
#include "core/shader_parameters.h"

namespace vael {

inline float FloatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// A parameter string that reads back as exactly these fields.
inline std::string ExactParameterText(const ShaderParameters& parameters) {
  std::string text = "#";
  for (float ShaderParameters::*field : kParameterFields) {
    char number[kNumberTextCapacity];
    text += ' ';
    text.append(number, WriteExactFloat(number, parameters.*field));
  }
  return text;
}

struct ExactSampleCase {
  const char* what;
  std::array<std::uint32_t, kParameterCount> settings;  // in the string's order
  std::uint32_t a, b;                                   // what sampleA and sampleB give
  std::array<std::uint32_t, 3> surface;
  bool touched;
  std::array<std::uint32_t, 3> shaded;  // the colour afterwards

  static float Value(std::uint32_t bits) { return FloatFromBits(bits); }
  ShaderParameters Parameters() const {
    ShaderParameters parameters;
    for (std::size_t i = 0; i < kParameterCount; ++i)
      parameters.*kParameterFields[i] = Value(settings[i]);
    return parameters;
  }
  std::array<float, 3> Surface() const {
    return {Value(surface[0]), Value(surface[1]), Value(surface[2])};
  }
};

// The colour is what a morph moves here: a sample of coverage 0 shows it bit for bit.
struct ExactMorphCase {
  const char* what;
  std::array<std::uint32_t, 3> cloud;   // red, green, blue of the set before
  std::array<std::uint32_t, 3> target;  // and of the string; every other field is the default
  std::uint32_t t;
  std::array<std::uint32_t, 3> morphed;

  static float Value(std::uint32_t bits) { return FloatFromBits(bits); }
  static ShaderParameters WithColour(const std::array<std::uint32_t, 3>& colour) {
    ShaderParameters parameters;
    parameters.red = Value(colour[0]);
    parameters.green = Value(colour[1]);
    parameters.blue = Value(colour[2]);
    return parameters;
  }
  ShaderParameters Start() const { return WithColour(cloud); }
  std::string TargetText() const { return ExactParameterText(WithColour(target)); }
};

// Default settings' fields, and values used below.
inline constexpr std::uint32_t kOne = 0x3F800000u;         // 1
inline constexpr std::uint32_t kTwo = 0x40000000u;         // 2
inline constexpr std::uint32_t kPointTwo = 0x3E4CCCCDu;    // 0.2f
inline constexpr std::uint32_t kPointEight = 0x3F4CCCCDu;  // 0.8f
inline constexpr std::uint32_t k50 = 0x42480000u;
inline constexpr std::uint32_t k100 = 0x42C80000u;
inline constexpr std::uint32_t k128 = 0x43000000u;
inline constexpr std::uint32_t k200 = 0x43480000u;
inline constexpr std::uint32_t kHalf = 0x3F000000u;
inline constexpr std::uint32_t kFloatMaxBits = 0x7F7FFFFFu;
inline constexpr std::uint32_t kInfinityBits = 0x7F800000u;

// clang-format off
inline constexpr ExactSampleCase kExactSampleCases[] = {
  {"blend just above a tie: weight 641 2^-33 below the threshold, 1 toward 0x3FE63D81",
   {kOne, kOne, kOne, kPointTwo, kPointEight, kOne, k128, k128}, 0x33A04000u, kOne,
   {0x3FE63D81u, k100, k50}, true, {0x3F800001u, 0x43000000u, 0x42FFFFFFu}},
  {"blends exactly on ties go to the even float, next to them away from it",
   {kOne, kOne, kOne, kPointTwo, kPointEight, kOne, 0x3F800001u, kOne}, 0x3A800000u, kOne,
   {0x3F800200u, 0x3F800201u, 0x3F800201u}, true, {0x3F800000u, 0x3F800002u, 0x3F800001u}},
  {"band weight next to a tie: 0x3F60BFF1 / (0x32C47B3F + 0x3FBB4A98)",
   {kOne, kOne, kOne, 0x32C47B3Fu, 0x3FBB4A98u, 0x00000000u, k128, k128}, 0x3F60BFF1u, kOne,
   {kOne, k100, k50}, true, {0x3F19999Fu, 0x42DE6665u, 0x42A26663u}},
  {"band test on the exact sum: coverage 1 is below 1 + 1e-20",
   {kOne, kOne, kOne, kOne, 0x1E3CE508u, 0x00000000u, k128, k128}, kOne, kOne,
   {0x3FE63D81u, k100, k50}, true, {0x3FE63D81u, k100, k50}},
  {"band test on the exact sum: coverage 1 is not below 1 - 1e-20",
   {kOne, kOne, kOne, kOne, 0x9E3CE508u, 0x00000000u, k128, k128}, kOne, kOne,
   {0x3FE63D81u, k100, k50}, false, {0x3FE63D81u, k100, k50}},
  {"band weight on a subnormal tie: 2^-150 goes to 0",
   {kOne, kOne, kOne, 0x00000000u, kTwo, 0x00000000u, 0x00000000u, k128}, 0x00000001u, kOne,
   {kOne, kOne, k50}, true, {0x00000000u, 0x00000000u, k128}},
  {"band weight on a subnormal tie: 3 2^-150 goes to 2^-148",
   {kOne, kOne, kOne, 0x00000000u, kTwo, 0x00000000u, 0x00000000u, k128}, 0x00000003u, kOne,
   {kOne, kOne, k50}, true, {0x00000002u, 0x00000002u, k128}},
  {"extrapolating past FLT_MAX: exactly the overflow edge, just below it, just above it",
   {kOne, kOne, kOne, kPointTwo, kPointEight, kFloatMaxBits, kFloatMaxBits, kFloatMaxBits},
   0xB3800000u, kOne, {0x7EFFFFFEu, 0x7EFFFFFFu, 0x7EFFFFFDu}, true,
   {kInfinityBits, kFloatMaxBits, kInfinityBits}},
  {"a sample left alone keeps a subnormal colour: coverage 2 is beyond the band",
   {kOne, kOne, kOne, kPointTwo, kPointEight, 0x42F00000u, k128, k128}, kTwo, kOne,
   {0x00000003u, k100, k200}, false, {0x00000003u, k100, k200}},
  {"a subnormal blend: half of 3 2^-149 over a black cloud is a tie, to 2^-148",
   {kOne, kOne, kOne, kPointTwo, kPointEight, 0x00000000u, k128, k128}, kHalf, kOne,
   {0x00000003u, k100, k200}, true, {0x00000002u, 0x42E40000u, 0x43240000u}},
  {"an ordinary blend: coverage 0.5 x 0.8, red 152 rounded to nearest",
   {kOne, kOne, kOne, kPointTwo, kPointEight, 0x42F00000u, k128, k128}, kHalf, kPointEight,
   {k200, k100, k50}, true, {0x43180000u, 0x42E9999Au, 0x42C1999Au}},
  {"a weight of exactly 2^-128 (2^-64 x 2^-64) over ordinary colours",
   {kOne, kOne, kOne, kPointTwo, kPointEight, 0x42F00000u, k128, k128}, 0x1F800000u,
   0x1F800000u, {k200, k100, k50}, true, {0x42F00000u, k128, k128}},
  {"a coverage beyond the float range (2^64 x FLT_MAX) leaves the sample alone",
   {kOne, kOne, kOne, kPointTwo, kPointEight, 0x42F00000u, k128, k128}, 0x5F800000u,
   kFloatMaxBits, {k200, k100, k50}, false, {k200, k100, k50}},
};

inline constexpr ExactMorphCase kExactMorphCases[] = {
  {"just above a tie: 0x3FE63D81 toward 1 by 641 2^-33",
   {0x3FE63D81u, k128, k128}, {kOne, k128, 0x00000000u}, 0x33A04000u,
   {0x3F800001u, k128, 0x37204000u}},
  {"exactly on ties and next to one, by 2^-10",
   {0x3F800200u, 0x3F800201u, 0x3F8001FFu}, {kOne, 0x3F800001u, kOne}, 0x3A800000u,
   {0x3F800000u, 0x3F800002u, 0x3F800000u}},
  {"an ordinary morph: 128 toward 0 by a quarter",
   {k128, k128, k128}, {0x00000000u, k128, k50}, 0x3E800000u,
   {0x42000000u, k128, 0x428B0000u}},
};
// clang-format on

}  // namespace vael
