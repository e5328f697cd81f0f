// libFuzzer target for ShadeSample: arbitrary settings, point, colour and samples, shaded once
// as usual and once with invalid-operation and divide-by-zero traps enabled, as some renderers
// run. A trap, a sampler asked at a coordinate that is not finite, an inconsistent result, a
// result of finite operands that differs from exact arithmetic rounded once, or an overflow
// flag where no result overflows stops the run.
#include <fenv.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/shade_sample.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/exact_oracle.h"

namespace vael {

namespace {

constexpr std::uint32_t kExponentBits = 0x7F800000u;
constexpr std::uint32_t kQuietBit = 0x00400000u;

// The core promises quiet operation for quiet NaNs only; a signalling one would trap on its
// first use, in the renderer as much as here.
float Quiet(float value) {
  std::uint32_t bits = BitsOf(value);
  if ((bits & kExponentBits) == kExponentBits && (bits & ~0xFF800000u) != 0) bits |= kQuietBit;
  return FloatOf(bits);
}

// By the bits, so that the check itself does no arithmetic while traps are enabled.
bool IsFinite(float value) { return (BitsOf(value) & kExponentBits) != kExponentBits; }

struct SamplerCall {
  char which;
  std::uint32_t x, y, z;
  bool operator==(const SamplerCall&) const = default;
};

// What the samplers return and what they were asked, for the call under way.
struct SamplerScene {
  float a = 0;
  float b = 0;
  std::array<SamplerCall, 2> calls{};
  std::size_t callCount = 0;
};
SamplerScene scene;

void Witness(char which, float x, float y, float z) {
  Require(IsFinite(x) && IsFinite(y) && IsFinite(z), "samplers see finite points");
  Require(scene.callCount < scene.calls.size(), "at most two sampler calls");
  scene.calls[scene.callCount++] = {which, BitsOf(x), BitsOf(y), BitsOf(z)};
}

void SampleA(float x, float y, float z, float* result) {
  Witness('A', x, y, z);
  *result = scene.a;
}

void SampleB(float x, float y, float z, float* result) {
  Witness('B', x, y, z);
  *result = scene.b;
}

constexpr HostSamplerFunctions kSamplers = {SampleA, SampleB};

struct Sample {
  ShaderParameters parameters;
  float x, y, z;
  std::array<float, 3> colour;
  float a, b;
  std::uint32_t source;
};

Sample SampleAt(const std::uint8_t* data, std::size_t size) {
  Sample sample{};
  sample.parameters = ParametersAt(data, size, 0);
  for (std::size_t i = 0; i < kParameterCount; ++i)
    sample.parameters.*kParameterFields[i] = Quiet(sample.parameters.*kParameterFields[i]);
  std::size_t offset = 4 * kParameterCount;
  const auto next = [&] { return Quiet(FloatAt(data, size, (offset += 4) - 4)); };
  sample.x = next();
  sample.y = next();
  sample.z = next();
  for (float& channel : sample.colour) channel = next();
  sample.a = next();
  sample.b = next();
  sample.source = BitsOf(FloatAt(data, size, offset));
  return sample;
}

struct Outcome {
  int result;
  bool overflowed;
  std::array<std::uint32_t, 3> colour;
  std::uint32_t destination;
  std::array<SamplerCall, 2> calls;
  std::size_t callCount;
  bool operator==(const Outcome&) const = default;
};

// What exact arithmetic says of a sample whose operands are all finite: the samplers' point,
// whether the sample is shaded, and the colour. overflows: some value the rule rounds to float
// (coverage, weight or channel) goes past FLT_MAX.
struct Exact {
  bool sampled;
  std::array<std::uint32_t, 3> point;
  bool touched;
  bool colourKnown;  // not for infinite weights, which follow IEEE rules
  std::array<std::uint32_t, 3> colour;
  bool overflows;
};

Exact ExactOutcome(const Sample& sample) {
  static ExactOracle oracle;
  Exact exact{};
  const ShaderParameters& p = sample.parameters;
  const float coordinates[3] = {sample.x, sample.y, sample.z};
  const float scales[3] = {p.xScale, p.yScale, p.zScale};
  exact.sampled = true;
  for (int axis = 0; axis < 3; ++axis) {
    // Coordinates are divided in double and rounded to float; a zero divisor or a quotient
    // beyond a float leaves the sample alone.
    const double divisor = 0.2 * scales[axis];
    const double quotient = divisor == 0 ? INFINITY : coordinates[axis] / divisor;
    exact.sampled = exact.sampled && std::fabs(quotient) < 0x1.ffffffp+127;
    if (exact.sampled) exact.point[axis] = BitsOf(static_cast<float>(quotient));
  }
  if (!exact.sampled) return exact;
  const float coverage = oracle.Product(sample.a, sample.b);
  exact.overflows = std::isinf(coverage);
  float weight = coverage;
  exact.touched = true;
  if (std::isgreaterequal(coverage, p.threshold)) {
    // The band holds nothing when its divisor is exactly zero.
    exact.touched = !std::isinf(coverage) && p.threshold != -p.sharpness &&
                    oracle.BelowSum(coverage, p.threshold, p.sharpness);
    if (!exact.touched) return exact;
    weight = oracle.Quotient(coverage, p.threshold, p.sharpness);
    exact.overflows = std::isinf(weight);
  }
  const float cloud[3] = {p.red, p.green, p.blue};
  exact.colourKnown = std::isfinite(weight);
  for (int channel = 0; channel < 3 && exact.colourKnown; ++channel) {
    const float blended = oracle.Blend(weight, cloud[channel], sample.colour[channel]);
    exact.colour[channel] = BitsOf(blended);
    exact.overflows = exact.overflows || std::isinf(blended);
  }
  return exact;
}

bool AllFinite(const Sample& sample) {
  bool finite = IsFinite(sample.x) && IsFinite(sample.y) && IsFinite(sample.z) &&
                IsFinite(sample.a) && IsFinite(sample.b);
  for (std::size_t i = 0; i < kParameterCount; ++i)
    finite = finite && IsFinite(sample.parameters.*kParameterFields[i]);
  for (float channel : sample.colour) finite = finite && IsFinite(channel);
  return finite;
}

Outcome Shade(const Sample& sample, bool trapping) {
  scene = SamplerScene{};
  scene.a = sample.a;
  scene.b = sample.b;
  std::array<float, 3> colour = sample.colour;
  // Differs from the source in every bit, so a copy always shows.
  std::uint32_t destination = ~sample.source;
  feclearexcept(FE_ALL_EXCEPT);
  if (trapping) feenableexcept(FE_INVALID | FE_DIVBYZERO);
  const int result = ShadeSample(PrepareShading(sample.parameters), sample.x, sample.y, sample.z,
                                 colour.data(), &sample.source, &destination, kSamplers);
  if (trapping) fedisableexcept(FE_INVALID | FE_DIVBYZERO);
  const bool overflowed = fetestexcept(FE_OVERFLOW) != 0;
  return {result,      overflowed,  {BitsOf(colour[0]), BitsOf(colour[1]), BitsOf(colour[2])},
          destination, scene.calls, scene.callCount};
}

void CheckConsistent(const Sample& sample, const Outcome& outcome) {
  Require(outcome.result == 1, "ShadeSample returns 1");
  const std::array<SamplerCall, 2>& calls = outcome.calls;
  Require(outcome.callCount == 0 || outcome.callCount == 2, "both samplers or neither");
  if (outcome.callCount == 2) {
    Require(calls[0].which == 'B' && calls[1].which == 'A', "sampleB before sampleA");
    Require(calls[0].x == calls[1].x && calls[0].y == calls[1].y && calls[0].z == calls[1].z,
            "both samplers see the same point");
  }
  const bool written = outcome.destination == sample.source;
  Require(written || outcome.destination == ~sample.source,
          "the destination is left alone or gets the source, bit for bit");
  Require(!written || outcome.callCount == 2, "no copy without sampling");
  const std::array<std::uint32_t, 3> before = {BitsOf(sample.colour[0]), BitsOf(sample.colour[1]),
                                               BitsOf(sample.colour[2])};
  Require(written || outcome.colour == before, "a sample left alone keeps its colour");
}

void CheckExact(const Sample& sample, const Outcome& outcome) {
  const Exact exact = ExactOutcome(sample);
  Require(!outcome.overflowed || exact.overflows, "no overflow unless a result overflows");
  Require((outcome.callCount == 2) == exact.sampled, "sampled exactly when the point is");
  if (!exact.sampled) return;
  const std::array<std::uint32_t, 3> point = {outcome.calls[0].x, outcome.calls[0].y,
                                              outcome.calls[0].z};
  Require(point == exact.point, "the point divided in double, rounded to float");
  const bool written = outcome.destination == sample.source;
  Require(written == exact.touched, "the band test on the exact sum");
  if (written && exact.colourKnown)
    Require(outcome.colour == exact.colour, "the colour rounded once from its exact value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Sample sample = SampleAt(data, size);
  const Outcome plain = Shade(sample, false);
  CheckConsistent(sample, plain);
  Require(Shade(sample, true) == plain, "traps enabled change nothing");
  if (AllFinite(sample)) CheckExact(sample, plain);
  return 0;
}

}  // namespace vael
