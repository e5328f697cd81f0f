// Interpolating the parameter set toward a second parameter string.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/shader_parameters.h"

namespace vael {

namespace {

// Reads every field through the kParameterFields member pointers, in their order, so whole sets
// can be compared as arrays.
std::array<float, kParameterCount> Fields(const ShaderParameters& parameters) {
  std::array<float, kParameterCount> values;
  for (std::size_t i = 0; i < kParameterCount; ++i) values[i] = parameters.*kParameterFields[i];
  return values;
}

// start is a copy that MorphParameters changes in place. The tests pin the rule text + t * (set -
// text): t = 0 gives the text's value and t = 1 keeps the set.
ShaderParameters Morphed(const char* text, float t, ShaderParameters start = {}) {
  MorphParameters(start, text, t);
  return start;
}

TEST(ParameterMorph, FactorZeroGivesTheTextsValues) {
  const std::array<float, kParameterCount> expected = {2, 3, 4, 0.5f, 0.25f, 10, 20, 30};
  EXPECT_EQ(Fields(Morphed("# 2 3 4 0.5 0.25 10 20 30", 0.0f)), expected);
}

TEST(ParameterMorph, FactorOneKeepsTheSet) {
  EXPECT_EQ(Fields(Morphed("# 2 3 4 0.5 0.25 10 20 30", 1.0f)), Fields(ShaderParameters{}));
}

TEST(ParameterMorph, BlendsLinearlyBetweenTextAndSet) {
  // 0.6 + 0.25 * (0.2 - 0.6) = 0.5
  const ShaderParameters morphed = Morphed("# 1 1 1 0.6 0.8 120 128 128", 0.25f);
  EXPECT_EQ(morphed.threshold, 0.5f);
  // xScale gives 3 + 0.5 * (1 - 3) = 2, and red gives 0 + 0.5 * (120 - 0) = 60.
  const ShaderParameters half = Morphed("# 3 1 1 0.2 0.8 0 128 128", 0.5f);
  EXPECT_EQ(half.xScale, 2.0f);
  EXPECT_EQ(half.red, 60.0f);
}

TEST(ParameterMorph, FactorsOutsideZeroToOneExtrapolate) {
  EXPECT_EQ(Morphed("# 3", 2.0f).xScale, -1.0f);  // 3 + 2 * (1 - 3)
  EXPECT_EQ(Morphed("# 3", -1.0f).xScale, 5.0f);  // 3 - (1 - 3)
}

// "# 3 5" moves xScale to 2 and yScale to 5 + 0.5 * (1 - 5) = 3. zScale and the preset red are
// left as they were.
TEST(ParameterMorph, ShortTextsMoveOnlyTheFieldsTheySupply) {
  ShaderParameters start;
  start.red = 200;
  const ShaderParameters morphed = Morphed("# 3 5", 0.5f, start);
  EXPECT_EQ(morphed.xScale, 2.0f);
  EXPECT_EQ(morphed.yScale, 3.0f);
  EXPECT_EQ(morphed.zScale, 1.0f);
  EXPECT_EQ(morphed.red, 200.0f);
  // An empty, lone-character or null text supplies no numbers, so even t = 0 changes nothing.
  EXPECT_EQ(Fields(Morphed("#", 0.0f, start)), Fields(start));
  EXPECT_EQ(Fields(Morphed("", 0.0f, start)), Fields(start));
  EXPECT_EQ(Fields(Morphed(nullptr, 0.0f, start)), Fields(start));
}

TEST(ParameterMorph, SkipsAnyLeadCharacter) {
  EXPECT_EQ(Morphed("!4", 0.0f).xScale, 4.0f);
  // The lead character is skipped even when it is a digit, so "94" yields 4.
  EXPECT_EQ(Morphed("94", 0.0f).xScale, 4.0f);
}

TEST(ParameterMorph, NonFiniteValuesFollowIeeeRulesBetweenTheEnds) {
  // inf + t * (1 - inf) is inf - inf: between the ends a morph toward an infinity gives NaN.
  EXPECT_TRUE(std::isnan(Morphed("# +INF", 0.5f).xScale));
  // This gives -inf + 2 * (1 + inf), which is -inf + inf, so NaN.
  EXPECT_TRUE(std::isnan(Morphed("# -INF", 2.0f).xScale));
  EXPECT_TRUE(std::isnan(Morphed("# +NAN", 0.5f).xScale));
  ShaderParameters start;
  start.xScale = INFINITY;
  EXPECT_TRUE(std::isnan(Morphed("# +INF", 0.5f, start).xScale));  // inf - inf
  // This gives 2 + 0.5 * (inf - 2), which stays infinite.
  EXPECT_EQ(Morphed("# 2", 0.5f, start).xScale, INFINITY);
}

// The formula would make NaN of 0 x infinity at the ends; t = 0 gives the text's value and
// t = 1 keeps the set's, whatever the other side is, unless that side is NaN.
TEST(ParameterMorph, TheEndsHoldEvenWhereTheOtherSideIsInfinite) {
  ShaderParameters infinite;
  infinite.xScale = INFINITY;
  infinite.yScale = -INFINITY;
  struct EndCase {
    const char* text;
    float t;
    ShaderParameters start;
    float xScale, yScale;
  };
  // The lead '0' is skipped, so "1e60" is what gets read, and it overflows to +inf as a float.
  const EndCase cases[] = {
      {"01e60 -INF", 0.0f, {}, INFINITY, -INFINITY},  // 1e60 is beyond a float: +inf
      {"# 2 3", 0.0f, infinite, 2.0f, 3.0f},
      {"# -INF +INF", 0.0f, infinite, -INFINITY, INFINITY},
      {"# +INF -INF", 1.0f, {}, 1.0f, 1.0f},
      {"# 2 3", 1.0f, infinite, INFINITY, -INFINITY},
      {"# -INF +INF", 1.0f, infinite, INFINITY, -INFINITY},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " t " + std::to_string(c.t));
    const ShaderParameters morphed = Morphed(c.text, c.t, c.start);
    EXPECT_EQ(morphed.xScale, c.xScale);
    EXPECT_EQ(morphed.yScale, c.yScale);
  }
  // The ends hold only over infinities. A NaN on the side that is not kept still spreads into the
  // result.
  ShaderParameters notANumber;
  notANumber.xScale = NAN;
  EXPECT_TRUE(std::isnan(Morphed("# +INF", 0.0f, notANumber).xScale));
  EXPECT_TRUE(std::isnan(Morphed("# +NAN", 1.0f, infinite).xScale));
}

}  // namespace

}  // namespace vael
