// Blending, band weights and morphing against exact arithmetic (MPFR), bit for bit: random
// operands of ordinary size, of every bit pattern, subnormal and huge, of both signs, and
// operands built to land exactly on a float tie or right next to one. The shader is driven
// through ShadeSample and MorphParameters, as the entry points drive it.
// Each comparison runs in every floating-point state a renderer may call in (rounding modes,
// flush-to-zero, denormals-are-zero, every trap but inexact unmasked, flags already set), and
// through the fast path alone as well, with no guard around it: it must give the same bits in
// every state, and everything must hand the renderer's state back with no flag but inexact.
// VAEL_ORACLE_SAMPLES sets the operand count of each random kind (default 1,000,000, a
// sixteenth of it in each state but the default), for longer runs such as
// VAEL_ORACLE_SAMPLES=50000000.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "core/floating_point_state.h"
#include "core/number_text.h"
#include "core/shade_sample.h"
#include "core/shader_parameters.h"
#include "tests/support/chosen_samplers.h"
#include "tests/support/exact_cases.h"
#include "tests/support/exact_oracle.h"

namespace vael {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatMax = std::numeric_limits<float>::max();

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string Hex(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", Bits(value));
  return text;
}

std::uint64_t SampleCount() {
  const char* text = std::getenv("VAEL_ORACLE_SAMPLES");
  if (text == nullptr) return 1000000;
  return std::strtoull(text, nullptr, 10);
}

// The SSE control register as a renderer may set it before calling the plug-in.
struct RendererState {
  const char* name;
  std::uint32_t mxcsr;
};

constexpr std::uint32_t kDefaultMxcsr = 0x1F80;
constexpr std::uint32_t kInexactFlag = 0x0020;

// clang-format off
constexpr RendererState kRendererStates[] = {
    {"Default", kDefaultMxcsr},        {"TowardZero", 0x7F80},
    {"Down", 0x3F80},                  {"Up", 0x5F80},
    {"FlushToZero", 0x9F80},           {"DenormalsAreZero", 0x1FC0},
    {"FlushAndDenormalsAreZero", 0x9FC0}, {"EveryTrapButInexactUnmasked", 0x1000},
    {"UpFlushingUnmaskedWithFlagsSet", 0xD07F}};
// clang-format on

void PrintTo(const RendererState& state, std::ostream* out) { *out << state.name; }

RendererState rendererState = kRendererStates[0];
int stateFaults = 0;

// Runs call in the renderer's state and counts a fault unless the call hands it back: the
// control bits as they were, every flag that was set still set, no new flag but inexact.
template <typename Call>
void InRendererState(const Call& call) {
  const std::uint32_t saved = _mm_getcsr();
  _mm_setcsr(rendererState.mxcsr);
  call();
  const std::uint32_t after = _mm_getcsr();
  _mm_setcsr(saved);
  const bool kept = (after | kInexactFlag) == (rendererState.mxcsr | kInexactFlag) &&
                    (after & rendererState.mxcsr) == rendererState.mxcsr;
  if (!kept && ++stateFaults <= 10)
    ADD_FAILURE() << std::hex << "state 0x" << rendererState.mxcsr << " came back as 0x" << after;
}

// Morphing as the entry point does it: in the core's own state for settings.
void MorphAsTheRenderer(ShaderParameters& parameters, const char* text, float t) {
  InRendererState([&] {
    const OwnFloatingPointForSettings own;
    MorphParameters(parameters, text, t);
  });
}

// Constant samplers: the coverage is a x b for the values the test chooses.
struct Shaded {
  bool touched;
  std::array<float, 3> colour;
  bool operator==(const Shaded& other) const {
    return touched == other.touched &&
           std::bit_cast<std::array<std::uint32_t, 3>>(colour) ==
               std::bit_cast<std::array<std::uint32_t, 3>>(other.colour);
  }
};

constexpr float kPoint[3] = {0.5f, 0.25f, -0.75f};
constexpr std::uint32_t kSource = 1;

// The fast path alone, with no guard of any kind around it, as ShadeSample runs it: nothing
// where it declines the point, the surface or the samples.
std::optional<Shaded> ShadeOnFastPathAlone(const PreparedShading& shading,
                                           std::array<float, 3> colour) {
  std::uint32_t destination = 0;
  bool decided = false;
  InRendererState([&] {
    const auto [x, y, z] = kPoint;
    if (!TakesFastPath(shading.fast, x, y, z, colour.data())) return;
    const bool nearest = FastPathRoundsToNearest(shading.fast);
    float scaled[3];
    if (nearest)
      ScaleToNearest(shading.fast, x, y, z, scaled);
    else
      ScaleInAnyRounding(shading.fast, x, y, z, scaled);
    float samples[2];
    kChosenSamplers.sampleB(scaled[0], scaled[1], scaled[2], &samples[1]);
    kChosenSamplers.sampleA(scaled[0], scaled[1], scaled[2], &samples[0]);
    decided =
        nearest ? ShadeToNearest(shading.fast, samples, colour.data(), &kSource, &destination)
                : ShadeInAnyRounding(shading.fast, samples, colour.data(), &kSource, &destination);
  });
  if (!decided) return std::nullopt;
  return Shaded{destination == kSource, colour};
}

int fastPathSamples = 0;
int fastPathDisagreements = 0;

// Shades through ShadeSample, as the entry point does, and through the fast path alone where
// it takes the sample: both must give the same.
Shaded ShadeWithCore(const ShaderParameters& parameters, float a, float b,
                     std::array<float, 3> colour) {
  chosenSampleA = a;
  chosenSampleB = b;
  std::uint32_t destination = 0;
  const PreparedShading shading = PrepareShading(parameters);
  const std::optional<Shaded> fast = ShadeOnFastPathAlone(shading, colour);
  InRendererState([&] {
    ShadeSample(shading, kPoint[0], kPoint[1], kPoint[2], colour.data(), &kSource, &destination,
                kChosenSamplers);
  });
  const Shaded shaded = {destination == kSource, colour};
  if (fast.has_value()) {
    ++fastPathSamples;
    if (!(*fast == shaded) && ++fastPathDisagreements <= 10)
      ADD_FAILURE() << "a " << Hex(a) << " b " << Hex(b) << ": the fast path alone gives "
                    << Hex(fast->colour[0]) << " " << Hex(fast->colour[1]) << " "
                    << Hex(fast->colour[2]) << ", ShadeSample " << Hex(colour[0]) << " "
                    << Hex(colour[1]) << " " << Hex(colour[2]);
  }
  return shaded;
}

// Operands of the kinds the comparisons mix.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Next() { return random_(); }
  bool Coin() { return (random_() & 1) != 0; }
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  // Any finite float: every exponent, subnormals, both signs.
  float AnyFinite() {
    for (;;) {
      const float value = FromBits(static_cast<std::uint32_t>(random_()));
      if (std::isfinite(value)) return value;
    }
  }
  // A float in [0, 1] with a full significand, now and then exactly 0 or 1.
  float Unit() {
    switch (Below(64)) {
      case 0:
        return 0.0f;
      case 1:
        return 1.0f;
      default:
        return std::ldexp(static_cast<float>((random_() >> 40) | 0x800000u), -24 - Below(8));
    }
  }
  float Colour() { return 255.0f * Unit(); }
  // Mostly ordinary values, sometimes negative, sometimes of any size.
  float Mixed(float scale) {
    const int kind = Below(8);
    if (kind == 0) return AnyFinite();
    const float value = scale * Unit();
    return kind == 1 ? -value : value;
  }
  // A float a few representable steps from value, either way.
  float Near(float value, int steps) {
    const int n = Below(2 * steps + 1) - steps;
    for (int i = 0; i < std::abs(n); ++i)
      value = std::nextafter(value, n > 0 ? INFINITY : -INFINITY);
    return value;
  }

 private:
  std::mt19937_64 random_;
};

// (1 - w) k + w s = k + w (s - k) lands on a float midpoint when w = j 2^-p and
// s = k + 2^p o h, h being half the float spacing at k and j o odd: the value is k + j o h.
// With p <= 24, 1 - w is a float too, and the same value comes with the roles of cloud and
// surface swapped. Short of a tie: with w = 2^-p and s = 2^p o h the value is
// k + o h - 2^-p k, off the midpoint by less than a double can hold once p > 53.
struct Blend {
  float weight, cloud, surface;
};

struct TieShape {
  int p, j;
  bool swapped, shortOfTie;
  float Weight() const {
    const float w = std::ldexp(static_cast<float>(j), -p);
    return swapped ? 1.0f - w : w;
  }
};

TieShape RandomTieShape(Operands& operands, bool shortOfTie) {
  if (shortOfTie) return {30 + operands.Below(80), 1, false, true};
  const int p = 1 + operands.Below(40);
  int j = 2 * operands.Below(operands.Coin() ? 4 : 512) + 1;
  while (std::ldexp(static_cast<float>(j), -p) >= 1) j = 1;
  return {p, j, p <= 24 && operands.Coin(), false};
}

// Gives false when s is no float; signs are mixed in, and bases below the normal range.
bool TieOperands(Operands& operands, const TieShape& shape, Blend& blend) {
  float base = std::fabs(operands.Below(4) == 0 ? FromBits(operands.Next() & 0x00FFFFFFu)
                         : operands.Coin()      ? operands.Mixed(1000.0f)
                                                : operands.AnyFinite());
  if (!(base > 0 && base < 0x1p100f)) return false;
  // Clearing base's lowest bits keeps s within 24 significant bits when 2^p is large.
  const int clear = std::max(0, shape.p - 21);
  base = FromBits(Bits(base) & ~((std::uint32_t{1} << std::min(clear, 23)) - 1));
  if (!(base > 0)) return false;
  const int o = (2 * operands.Below(4) + 1) * (operands.Coin() ? 1 : -1);
  const double halfSpacing = (std::nextafter(base, INFINITY) - double{base}) / 2;
  const double other = (shape.shortOfTie ? 0.0 : base) + std::ldexp(o * halfSpacing, shape.p);
  if (static_cast<double>(static_cast<float>(other)) != other) return false;
  const float sign = operands.Coin() ? 1.0f : -1.0f;
  const float cloud = sign * base, surface = sign * static_cast<float>(other);
  blend =
      shape.swapped ? Blend{shape.Weight(), surface, cloud} : Blend{shape.Weight(), cloud, surface};
  return true;
}

// count blends that share one weight, as the channels of a sample or the fields of a morph
// do, of one kind: ordinary, mixed, any finite operands, ties, the floats next to ties, short
// of ties, or two shares that cancel: the surface the float nearest to -(1 - w) k / w.
template <std::size_t count>
std::array<Blend, count> BlendsOfOneWeight(Operands& operands, std::uint64_t kind) {
  std::array<Blend, count> blends;
  const std::uint64_t which = kind % 7;
  const auto operand = [&](float scale) {
    return which == 0   ? scale * operands.Unit()
           : which == 1 ? operands.Mixed(scale)
                        : operands.AnyFinite();
  };
  if (which <= 2) {
    const float weight = operand(which == 0 ? 1.0f : 2.0f);
    for (Blend& blend : blends) blend = {weight, operand(255.0f), operand(255.0f)};
  } else if (which == 6) {
    const float weight = operands.Coin() ? operands.Unit() : operands.Mixed(4.0f);
    for (Blend& blend : blends) {
      const float cloud = operands.Coin() ? operands.Mixed(255.0f) : operands.AnyFinite();
      const float surface = static_cast<float>(-(1.0 - weight) * cloud / weight);
      blend = {weight, cloud, std::isfinite(surface) ? surface : cloud};
    }
  } else {
    const TieShape shape = RandomTieShape(operands, which == 5);
    for (Blend& blend : blends)
      while (!TieOperands(operands, shape, blend)) {
      }
    if (which == 4) {  // next to the ties
      const float weight = operands.Near(shape.Weight(), 2);
      for (Blend& blend : blends)
        blend = {weight, operands.Near(blend.cloud, 2), operands.Near(blend.surface, 2)};
    }
  }
  return blends;
}

// Reports the first few mismatches with their operands; describe gives the text.
class Mismatches {
 public:
  template <typename Describe>
  bool Check(bool same, const Describe& describe) {
    if (same) return true;
    if (++count_ <= 10) ADD_FAILURE() << describe();
    return false;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// The rule evaluated exactly: the coverage, the band test and the weight, and each blended
// channel rounded once.
Shaded ShadedByOracle(ExactOracle& oracle, const ShaderParameters& parameters, float a, float b,
                      const std::array<float, 3>& surface) {
  const float threshold = parameters.threshold, sharpness = parameters.sharpness;
  const float v = oracle.Product(a, b);
  const bool belowThreshold = v < threshold;
  const bool touched =
      belowThreshold || (threshold != -sharpness && oracle.BelowSum(v, threshold, sharpness));
  const float weight = belowThreshold || !touched ? v : oracle.Quotient(v, threshold, sharpness);
  const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
  Shaded shaded{touched, surface};
  for (int channel = 0; touched && channel < 3; ++channel)
    shaded.colour[channel] = oracle.Blend(weight, cloud[channel], surface[channel]);
  return shaded;
}

TEST(ExactOracle, RoundsOnceToNearestEvenWithSubnormalsAndOverflow) {
  ExactOracle oracle;
  // 1 + 2^-24 and 1 + 3 2^-24 are ties: to the even neighbour.
  EXPECT_EQ(Bits(oracle.Interpolation(1.0f, 0x1p-24f, 2.0f)), 0x3F800000u);
  EXPECT_EQ(Bits(oracle.Interpolation(1.0f, 0x1p-24f, 4.0f)), 0x3F800002u);
  EXPECT_EQ(Bits(oracle.Interpolation(1.0f, 0x1p-24f, 2.5f)), 0x3F800001u);  // past the tie
  // 2^-150 and 3 2^-150 are ties below the normal range.
  EXPECT_EQ(Bits(oracle.Product(0x1p-75f, 0x1p-75f)), 0x00000000u);
  EXPECT_EQ(Bits(oracle.Product(0x1.8p-74f, 0x1p-75f)), 0x00000002u);
  EXPECT_EQ(Bits(oracle.Product(0x1.8p-75f, 0x1p-75f)), 0x00000001u);   // 0.75 2^-149
  EXPECT_EQ(Bits(oracle.Product(-0x1.8p-76f, 0x1p-75f)), 0x80000000u);  // -0.375 2^-149
  // Halfway between FLT_MAX and 2^128 (31 601 x 1801 2^103) rounds to even: infinity; 2^79
  // below it (FLT_MAX + 2^-24 (2^127 - 2^103)) to FLT_MAX.
  EXPECT_EQ(oracle.Product(18631.0f, 1801.0f * 0x1p103f), INFINITY);
  EXPECT_EQ(oracle.Interpolation(kFloatMax, -0x1p-24f, 0x1.fffffep126f), kFloatMax);
  EXPECT_EQ(Bits(oracle.Quotient(1.0f, 1.0f, 2.0f)), 0x3EAAAAABu);
  EXPECT_TRUE(oracle.BelowSum(1.0f, 1.0f, 1e-45f));
  EXPECT_FALSE(oracle.BelowSum(1.0f, 1.0f, -0.0f));
}

// Every comparison in every renderer state; the random ones with a sixteenth of the operands
// outside the default state.
class ExactRounding : public testing::TestWithParam<RendererState> {
 protected:
  void SetUp() override {
    rendererState = GetParam();
    stateFaults = 0;
    fastPathSamples = 0;
    fastPathDisagreements = 0;
  }
  void TearDown() override {
    EXPECT_EQ(stateFaults, 0) << "calls that did not hand the renderer's state back";
    EXPECT_EQ(fastPathDisagreements, 0) << "samples where the fast path alone differs";
    rendererState = kRendererStates[0];
  }
  static std::uint64_t Count() {
    return rendererState.mxcsr == kDefaultMxcsr ? SampleCount() : SampleCount() / 16;
  }
};

class ExactCases : public ExactRounding {};

// The table that the Wine tests also run through the real DLL: its bits are the oracle's.
TEST_P(ExactCases, TheTablesBitsAreTheExactResultsAndTheCoresToo) {
  ExactOracle oracle;
  for (const ExactSampleCase& c : kExactSampleCases) {
    SCOPED_TRACE(c.what);
    const ShaderParameters parameters = c.Parameters();
    const float v = oracle.Product(c.Value(c.a), c.Value(c.b));
    bool touched = true;
    float weight = v;
    if (std::isgreaterequal(v, parameters.threshold)) {
      touched = oracle.BelowSum(v, parameters.threshold, parameters.sharpness);
      if (touched) weight = oracle.Quotient(v, parameters.threshold, parameters.sharpness);
    }
    ASSERT_EQ(touched, c.touched);
    const float cloud[3] = {parameters.red, parameters.green, parameters.blue};
    for (int channel = 0; channel < 3; ++channel) {
      const float surface = c.Value(c.surface[channel]);
      const float expected = touched ? oracle.Blend(weight, cloud[channel], surface) : surface;
      EXPECT_EQ(Bits(expected), c.shaded[channel]) << "channel " << channel;
    }
    const Shaded shaded = ShadeWithCore(parameters, c.Value(c.a), c.Value(c.b), c.Surface());
    EXPECT_EQ(shaded.touched, c.touched);
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_EQ(Bits(shaded.colour[channel]), c.shaded[channel]) << "core, channel " << channel;
  }
  for (const ExactMorphCase& c : kExactMorphCases) {
    SCOPED_TRACE(c.what);
    ShaderParameters parameters = c.Start();
    MorphAsTheRenderer(parameters, c.TargetText().c_str(), c.Value(c.t));
    const float morphed[3] = {parameters.red, parameters.green, parameters.blue};
    for (int channel = 0; channel < 3; ++channel) {
      const float expected =
          oracle.Interpolation(c.Value(c.target[channel]), c.Value(c.t), c.Value(c.cloud[channel]));
      EXPECT_EQ(Bits(expected), c.morphed[channel]) << "channel " << channel;
      EXPECT_EQ(Bits(morphed[channel]), c.morphed[channel]) << "core, channel " << channel;
    }
  }
}

// The weight is the coverage itself below the threshold: a NaN threshold puts every coverage
// there, and sampler values (w, 1) make the coverage w. A threshold of 1 does the same for
// weights below 1, through the fast path where the operands allow it.
TEST_P(ExactRounding, BlendedChannelsAreTheExactValuesRoundedOnce) {
  ExactOracle oracle;
  Operands operands(1);
  Mismatches mismatches;
  ShaderParameters parameters;
  const std::uint64_t count = Count();
  for (std::uint64_t i = 0; i < count; i += 3) {
    const std::array<Blend, 3> blends = BlendsOfOneWeight<3>(operands, i / 3);
    const float weight = blends[0].weight;
    parameters.threshold = (i / 3) % 2 == 1 && weight < 1 ? 1.0f : kNaN;
    parameters.red = blends[0].cloud;
    parameters.green = blends[1].cloud;
    parameters.blue = blends[2].cloud;
    const Shaded shaded = ShadeWithCore(parameters, weight, 1.0f,
                                        {blends[0].surface, blends[1].surface, blends[2].surface});
    for (int channel = 0; channel < 3; ++channel) {
      const Blend& blend = blends[channel];
      const float expected = oracle.Blend(weight, blend.cloud, blend.surface);
      mismatches.Check(Bits(shaded.colour[channel]) == Bits(expected), [&] {
        return "blend w " + Hex(weight) + " k " + Hex(blend.cloud) + " s " + Hex(blend.surface) +
               ": " + Hex(shaded.colour[channel]) + ", exactly " + Hex(expected);
      });
    }
  }
  EXPECT_EQ(mismatches.count(), 0);
}

// Settings in their documented ranges and samples such as noise gives, whole-number colours
// among them: what the fast path sees most. Each sample is shaded as the rule says, with
// weights and blends rounded once, and a sample left alone keeps the bits of its colour and
// its destination.
TEST_P(ExactRounding, UsualSettingsAndSamplesShadeAsTheRuleSays) {
  ExactOracle oracle;
  Operands operands(4);
  Mismatches mismatches;
  const std::uint64_t count = Count();
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto colour = [&] {
      const float value = operands.Colour();
      return i % 2 == 0 ? std::floor(value) : value;
    };
    ShaderParameters parameters;
    parameters.threshold = operands.Unit();
    parameters.sharpness = operands.Unit();
    parameters.red = colour();
    parameters.green = colour();
    parameters.blue = colour();
    const float a = 1.2f * operands.Unit();
    const float b = 1.1f * operands.Unit();
    const std::array<float, 3> surface = {colour(), colour(), colour()};
    const Shaded shaded = ShadeWithCore(parameters, a, b, surface);
    mismatches.Check(shaded == ShadedByOracle(oracle, parameters, a, b, surface), [&] {
      return "a " + Hex(a) + " b " + Hex(b) + " threshold " + Hex(parameters.threshold) +
             " sharpness " + Hex(parameters.sharpness) + " cloud " + Hex(parameters.red) + " " +
             Hex(parameters.green) + " " + Hex(parameters.blue) + " surface " + Hex(surface[0]) +
             " " + Hex(surface[1]) + " " + Hex(surface[2]) + ": touched " +
             std::to_string(shaded.touched) + ", colour " + Hex(shaded.colour[0]) + " " +
             Hex(shaded.colour[1]) + " " + Hex(shaded.colour[2]);
    });
  }
  EXPECT_EQ(mismatches.count(), 0);
  // Else the comparisons above would say little about the fast path.
  EXPECT_GE(fastPathSamples, static_cast<int>(count * 9 / 10)) << "samples the fast path took";
}

// A coverage v, threshold and sharpness; the band weight shows as the red channel of a black
// cloud over a surface of 1 (the blend of 0 and 1 by w is w itself).
struct Band {
  float coverage, threshold, sharpness;
};

// v / (threshold + sharpness) within about 2^-48 of a float midpoint m: threshold is chosen so
// that the sum is v / m to within a float step of threshold, which is tiny beside sharpness.
Band NearTieBand(Operands& operands) {
  const float sharpness =
      operands.Coin() ? 0.5f + operands.Unit() : std::fabs(operands.AnyFinite());
  const float coverage = sharpness * (0.001f + 0.99f * operands.Unit());
  const double quotient = double{coverage} / sharpness;
  const float nearest = static_cast<float>(quotient);
  const float neighbour = std::nextafter(nearest, quotient >= nearest ? INFINITY : -INFINITY);
  const double midpoint = (double{nearest} + double{neighbour}) / 2;
  const float threshold = static_cast<float>(coverage / midpoint - sharpness);
  return {coverage, operands.Near(threshold, 3), sharpness};
}

// Exact ties below the normal float range: v = c o 2^(e - 150) over a sum c 2^e with o odd
// gives o 2^-150, halfway between two subnormal floats.
Band SubnormalTieBand(Operands& operands) {
  const int c = 2 * operands.Below(64) + 1;
  const int o = 2 * operands.Below(64) + 1;
  const int e = 1 + operands.Below(100);
  const float sharpness = std::ldexp(static_cast<float>(c), e);
  return {std::ldexp(static_cast<float>(c * o), e - 150), operands.Coin() ? 0.0f : -0.0f,
          sharpness};
}

// Coverage next to a sum whose addends are far apart in size, where a rounded sum would give
// the comparison the wrong way.
Band EdgeBand(Operands& operands) {
  const float threshold = operands.Mixed(2.0f);
  const float sharpness = std::ldexp(operands.Mixed(1.0f), -operands.Below(90)) *
                          (threshold == 0 ? 1.0f : std::fabs(threshold));
  const float rounded = static_cast<float>(double{threshold} + double{sharpness});
  return {operands.Near(rounded, 2), threshold, sharpness};
}

Band RandomBand(Operands& operands, std::uint64_t index) {
  switch (index % 6) {
    case 0:
      return {operands.Unit() * 1.2f, operands.Unit(), operands.Unit()};
    case 1:
      return {operands.Mixed(2.0f), operands.Mixed(1.0f), operands.Mixed(1.0f)};
    case 2:
      return {operands.AnyFinite(), operands.AnyFinite(), operands.AnyFinite()};
    case 3:
      return NearTieBand(operands);
    case 4:
      return SubnormalTieBand(operands);
    default:
      return EdgeBand(operands);
  }
}

TEST_P(ExactRounding, BandWeightsAndTheBandTestAreExact) {
  ExactOracle oracle;
  Operands operands(2);
  Mismatches mismatches;
  ShaderParameters parameters;
  parameters.red = 0;
  const std::uint64_t count = Count();
  for (std::uint64_t i = 0; i < count; ++i) {
    const Band band = RandomBand(operands, i);
    parameters.threshold = band.threshold;
    parameters.sharpness = band.sharpness;
    // Green and blue blend by the band weight as well.
    const auto [green, blue] = BlendsOfOneWeight<2>(operands, i);
    parameters.green = green.cloud;
    parameters.blue = blue.cloud;
    const Shaded shaded =
        ShadeWithCore(parameters, band.coverage, 1.0f, {1.0f, green.surface, blue.surface});
    const auto operandText = [&] {
      return "v " + Hex(band.coverage) + " threshold " + Hex(band.threshold) + " sharpness " +
             Hex(band.sharpness);
    };
    const bool belowThreshold = band.coverage < band.threshold;
    // A band whose divisor is exactly zero holds nothing: no division by zero.
    const bool inBand = !belowThreshold && band.threshold != -band.sharpness &&
                        oracle.BelowSum(band.coverage, band.threshold, band.sharpness);
    if (!mismatches.Check(shaded.touched == (belowThreshold || inBand), [&] {
          return operandText() + ": touched " + std::to_string(shaded.touched);
        }))
      continue;
    if (!shaded.touched) continue;
    const float weight = belowThreshold
                             ? band.coverage
                             : oracle.Quotient(band.coverage, band.threshold, band.sharpness);
    // An infinite weight blends to NaN (infinity times the black cloud's 0).
    if (std::isinf(weight)) {
      mismatches.Check(std::isnan(shaded.colour[0]),
                       [&] { return operandText() + ": infinite weight"; });
      continue;
    }
    // The black cloud over a surface of 1 shows the weight, a -0 weight as +0.
    const std::array<float, 3> expected = {oracle.Blend(weight, 0.0f, 1.0f),
                                           oracle.Blend(weight, green.cloud, green.surface),
                                           oracle.Blend(weight, blue.cloud, blue.surface)};
    mismatches.Check(Bits(shaded.colour[0]) == Bits(expected[0]) &&
                         Bits(shaded.colour[1]) == Bits(expected[1]) &&
                         Bits(shaded.colour[2]) == Bits(expected[2]),
                     [&] {
                       return operandText() + ": weight " + Hex(shaded.colour[0]) + ", exactly " +
                              Hex(weight) + "; the other channels " + Hex(shaded.colour[1]) + " " +
                              Hex(shaded.colour[2]) + ", exactly " + Hex(expected[1]) + " " +
                              Hex(expected[2]);
                     });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

// Eight fields at a time: the set holds the values, the text the targets, written exactly.
TEST_P(ExactRounding, MorphedFieldsAreTheExactValuesRoundedOnce) {
  ExactOracle oracle;
  Operands operands(3);
  Mismatches mismatches;
  const std::uint64_t count = Count();
  for (std::uint64_t i = 0; i < count; i += kParameterCount) {
    const std::array<Blend, kParameterCount> blends =
        BlendsOfOneWeight<kParameterCount>(operands, i / kParameterCount);
    const float t = blends[0].weight;
    ShaderParameters start;
    std::string text = "#";
    std::array<float, kParameterCount> targets;
    for (std::size_t field = 0; field < kParameterCount; ++field) {
      targets[field] = blends[field].cloud;
      start.*kParameterFields[field] = blends[field].surface;
      char number[kNumberTextCapacity];
      text += ' ';
      text.append(number, WriteExactFloat(number, targets[field]));
    }
    ShaderParameters morphed = start;
    MorphAsTheRenderer(morphed, text.c_str(), t);
    for (std::size_t field = 0; field < kParameterCount; ++field) {
      const float value = start.*kParameterFields[field];
      const float expected = oracle.Interpolation(targets[field], t, value);
      const float got = morphed.*kParameterFields[field];
      mismatches.Check(Bits(got) == Bits(expected), [&] {
        return "morph from " + Hex(value) + " toward " + Hex(targets[field]) + " by " + Hex(t) +
               ": " + Hex(got) + ", exactly " + Hex(expected);
      });
    }
  }
  EXPECT_EQ(mismatches.count(), 0);
}

// The samplers record the point they are handed.
std::array<float, 3> sampledPoint;
int samplerCalls = 0;
void VAEL_CDECL RecordPoint(float x, float y, float z, float* result) {
  sampledPoint = {x, y, z};
  ++samplerCalls;
  *result = 0.5f;
}
constexpr HostSamplerFunctions kRecordingSamplers = {RecordPoint, RecordPoint};

// The coordinate that the rule hands the samplers, worked out plainly in double in the default
// state: nothing where the divisor is zero or NaN or the quotient lies beyond the float range.
std::optional<float> ScaledCoordinate(float coordinate, float scale) {
  const double divisor = 0.2 * scale;
  if (!std::isfinite(coordinate) || divisor == 0 || std::isnan(divisor)) return std::nullopt;
  const double quotient = coordinate / divisor;
  if (!(std::fabs(quotient) < 0x1.ffffffp127)) return std::nullopt;
  return static_cast<float>(quotient);
}

// Points and scales of every size: zero, subnormal, ordinary, huge, infinite, of both signs.
TEST_P(ExactRounding, SamplersGetThePointDividedByTheScalesRoundedToNearest) {
  Operands operands(5);
  Mismatches mismatches;
  const std::uint64_t count = Count() / 4;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto value = [&](float scale) {
      switch (operands.Below(8)) {
        case 0: return operands.AnyFinite();
        case 1: return FromBits(operands.Next() & 0x807FFFFFu);  // subnormal or zero
        case 2: return operands.Coin() ? INFINITY : -INFINITY;
        default: return operands.Mixed(scale);
      }
    };
    const std::array<float, 3> point = {value(100.0f), value(100.0f), value(100.0f)};
    // At the default scale of 1 the quotient of about one coordinate in six lies within a
    // double's unit of a midpoint between two floats, where double rounding decides.
    const auto scale = [&] { return operands.Coin() ? 1.0f : value(4.0f); };
    ShaderParameters parameters;
    parameters.xScale = scale();
    parameters.yScale = scale();
    parameters.zScale = scale();
    const PreparedShading shading = PrepareShading(parameters);
    std::array<float, 3> colour = {1.0f, 2.0f, 3.0f};
    std::uint32_t destination = 0;
    samplerCalls = 0;
    InRendererState([&] {
      ShadeSample(shading, point[0], point[1], point[2], colour.data(), &kSource, &destination,
                  kRecordingSamplers);
    });
    const std::optional<float> expected[3] = {ScaledCoordinate(point[0], parameters.xScale),
                                              ScaledCoordinate(point[1], parameters.yScale),
                                              ScaledCoordinate(point[2], parameters.zScale)};
    const bool sampled = expected[0] && expected[1] && expected[2];
    bool same = samplerCalls == (sampled ? 2 : 0);
    for (int axis = 0; sampled && axis < 3; ++axis)
      same = same && Bits(sampledPoint[axis]) == Bits(*expected[axis]);
    mismatches.Check(same, [&] {
      return "point " + Hex(point[0]) + " " + Hex(point[1]) + " " + Hex(point[2]) + " scales " +
             Hex(parameters.xScale) + " " + Hex(parameters.yScale) + " " + Hex(parameters.zScale) +
             ": " + std::to_string(samplerCalls) + " calls, last with " + Hex(sampledPoint[0]) +
             " " + Hex(sampledPoint[1]) + " " + Hex(sampledPoint[2]);
    });
  }
  EXPECT_EQ(mismatches.count(), 0);
}

// Samples and surfaces on either side of the fast path's bounds, which keep every blend zero
// or normal: samples of 2^-40 (a weight of 2^-80) blend a black cloud over a surface of 2^-46 to
// exactly 2^-126, the least normal float; a step below either bound the blend is subnormal,
// which flush-to-zero would lose, and the general path takes it. Samples from 2^K on, 2K at
// most 126 less the exponent of 1 / (threshold + sharpness), go to the general path too, as do
// all samples where the sharpness is subnormal (denormals-are-zero would make it 0 for the
// exact evaluation of a tie).
struct GateEdgeCase {
  const char* what;
  float threshold, sharpness;
  float a, b, surfaceRed;
  bool fastPath;
};

TEST_P(ExactCases, SamplesAndSurfacesAtTheFastPathsBoundsShadeExactly) {
  const auto below = [](float value) { return std::nextafter(value, 0.0f); };
  // clang-format off
  const GateEdgeCase cases[] = {
      {"samples of 2^-40 over 2^-46", 0.5f, 0.5f, 0x1p-40f, 0x1p-40f, 0x1p-46f, true},
      {"a sample a step below 2^-40", 0.5f, 0.5f, below(0x1p-40f), 0x1p-40f, 0x1p-46f, false},
      {"a surface a step below 2^-46", 0.5f, 0.5f, 0x1p-40f, 0x1p-40f, below(0x1p-46f), false},
      {"a sample a step below 2^63", 0.5f, 0.5f, below(0x1p63f), 0x1p-40f, 1.0f, true},
      {"a sample of 2^63", 0.5f, 0.5f, 0x1p63f, 0x1p-40f, 1.0f, false},
      {"samples a step below 2^53, 1 / S = 2^19", 0x1p-20f, 0x1p-20f, below(0x1p53f),
       below(0x1p53f), 1.0f, true},
      {"a sample of 2^53, 1 / S = 2^19", 0x1p-20f, 0x1p-20f, 0x1p53f, 1.0f, 1.0f, false},
      {"a subnormal sharpness", 0.5f, 0x1p-140f, 0x1p-1f, 0x1p-1f, 1.0f, false},
  };
  // clang-format on
  ExactOracle oracle;
  for (const GateEdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShaderParameters parameters;
    parameters.threshold = c.threshold;
    parameters.sharpness = c.sharpness;
    parameters.red = parameters.green = parameters.blue = 0.0f;
    const std::array<float, 3> surface = {c.surfaceRed, 1.0f, 200.0f};
    EXPECT_EQ(ShadeWithCore(parameters, c.a, c.b, surface),
              ShadedByOracle(oracle, parameters, c.a, c.b, surface));
    EXPECT_EQ(ShadeOnFastPathAlone(PrepareShading(parameters), surface).has_value(), c.fastPath);
  }
}

// Whole-number colours, as from 8-bit pictures, blended by a weight of few bits land exactly
// on ties now and then: 120 + 80 (3/8 + 2^-21) = 150 + 5 2^-17 lies halfway between two floats.
// Where the renderer rounds to nearest, the fast path decides such a tie itself, exactly and
// without the general path's state; in the other modes the general path does.
TEST_P(ExactCases, TiesOfWholeNumberColoursAreDecidedOnTheFastPathWhenRoundingToNearest) {
  ExactOracle oracle;
  ShaderParameters parameters;
  parameters.threshold = 1.0f;  // every weight below 1 is the coverage itself
  parameters.red = 120.0f;
  const float weight = 0.375f + 0x1p-21f;
  const std::array<float, 3> surface = {200.0f, 180.0f, 150.0f};
  const Shaded expected = ShadedByOracle(oracle, parameters, weight, 1.0f, surface);
  ASSERT_EQ(Bits(expected.colour[0]), Bits(150.0f + 0x1p-15f));  // the even neighbour
  EXPECT_EQ(ShadeWithCore(parameters, weight, 1.0f, surface), expected);
  constexpr std::uint32_t kRoundingBits = 0x6000;
  EXPECT_EQ(ShadeOnFastPathAlone(PrepareShading(parameters), surface).has_value(),
            (rendererState.mxcsr & kRoundingBits) == 0);
}

// The first bit pattern from low to high for which holds, found by bisection: it holds for
// high, and for every pattern after one for which it holds.
template <typename Predicate>
std::uint32_t FirstBitsWhere(std::uint32_t low, std::uint32_t high, const Predicate& holds) {
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (holds(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return high;
}

// The least and the greatest coordinate magnitude that the fast path takes with a scale, found
// by bisection, lie within the documented quotient range, 2^-126 (1 + 2^-21) to
// FLT_MAX (1 - 2^-21), and they and the magnitudes a step beyond them are scaled exactly.
TEST_P(ExactCases, PointsAtTheFastPathsBoundsAreScaledExactly) {
  for (const float scale : {1.0f, -3.0f, 1e30f, 1e-30f}) {
    SCOPED_TRACE("scale " + Hex(scale));
    ShaderParameters parameters;
    parameters.xScale = parameters.yScale = parameters.zScale = scale;
    const PreparedShading shading = PrepareShading(parameters);
    const float colour[3] = {1.0f, 2.0f, 3.0f};
    const float unit = static_cast<float>(0.2 * std::fabs(scale));  // a quotient of about 1
    const auto takes = [&](std::uint32_t bits) {
      return TakesFastPath(shading.fast, FromBits(bits), unit, unit, colour);
    };
    ASSERT_TRUE(takes(Bits(unit)));
    const std::uint32_t least = FirstBitsWhere(1, Bits(unit), takes);
    const std::uint32_t end = FirstBitsWhere(Bits(unit), Bits(kFloatMax) + 1,
                                             [&](std::uint32_t bits) { return !takes(bits); });
    const double divisor = 0.2 * std::fabs(scale);
    EXPECT_GE(FromBits(least) / divisor, 0x1p-126 * (1 + 0x1p-21));
    EXPECT_LE(FromBits(end - 1) / divisor, kFloatMax * (1 - 0x1p-21));
    for (const std::uint32_t bits : {least - 1, least, end - 1, end}) {
      for (const float x : {FromBits(bits), -FromBits(bits)}) {
        samplerCalls = 0;
        std::array<float, 3> surface = {1.0f, 2.0f, 3.0f};
        std::uint32_t destination = 0;
        InRendererState([&] {
          ShadeSample(shading, x, unit, unit, surface.data(), &kSource, &destination,
                      kRecordingSamplers);
        });
        const std::optional<float> expected = ScaledCoordinate(x, scale);
        ASSERT_EQ(samplerCalls, expected ? 2 : 0) << Hex(x);
        if (expected) {
          EXPECT_EQ(Bits(sampledPoint[0]), Bits(*expected)) << Hex(x);
        }
      }
    }
  }
}

const auto kStateName = [](const testing::TestParamInfo<RendererState>& info) {
  return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(RendererStates, ExactCases, testing::ValuesIn(kRendererStates),
                         kStateName);
INSTANTIATE_TEST_SUITE_P(RendererStates, ExactRounding, testing::ValuesIn(kRendererStates),
                         kStateName);

}  // namespace

}  // namespace vael
