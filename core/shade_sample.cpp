// The cloud rule and its general path, which takes any settings, points and samples one
// decision at a time in the core's own floating-point state; core/fast_shading takes the usual
// ones in any state. The per-sample work allocates nothing and calls nothing but the two
// samplers and, on the general path, the exact evaluations of core/exact_rounding. Only quiet
// comparisons (isless and friends) meet values that may be NaN.
#include "core/shade_sample.h"

#include <cmath>
#include <limits>

#include "core/exact_rounding.h"
#include "core/floating_point_state.h"
#include "core/quiet_float.h"

namespace vael {

namespace {

// With every scale at 1 the samplers see the point magnified five times.
constexpr double kPatternUnit = 0.2;

// Any divisor: a zero or NaN one gives no coordinate, an infinite one gives 0.
bool ScaleCoordinate(float coordinate, double divisor, float& scaled) {
  if (!std::isless(Magnitude(coordinate), kFloatInfinity) || !std::islessgreater(divisor, 0.0))
    return false;
  const double quotient = coordinate / divisor;
  if (!NarrowsToFiniteFloat(quotient)) return false;
  scaled = static_cast<float>(quotient);
  return true;
}

// A finite nonzero divisor turns an infinite or NaN coordinate into an infinite or NaN
// quotient without an exception, so one range test covers the point as well: the sum of the
// magnitudes (a double, so it cannot overflow) is below the edge only if each of them is.
// False where a coordinate is beyond the float range: the sample is then left alone.
bool ScalePoint(const PreparedShading& shading, const float point[3], float scaled[3]) {
  if (shading.finiteScaleDivisors) [[likely]] {
    double quotients[3];
    for (int axis = 0; axis < 3; ++axis)
      quotients[axis] = point[axis] / shading.scaleDivisors[axis];
    if (NarrowsToFiniteFloat(Magnitude(quotients[0]) + Magnitude(quotients[1]) +
                             Magnitude(quotients[2]))) [[likely]] {
      for (int axis = 0; axis < 3; ++axis) scaled[axis] = static_cast<float>(quotients[axis]);
      return true;
    }
  }
  for (int axis = 0; axis < 3; ++axis)
    if (!ScaleCoordinate(point[axis], shading.scaleDivisors[axis], scaled[axis])) return false;
  return true;
}

// a x b as float multiplication rounds it, but an infinity times a zero gives NaN without
// raising the invalid-operation exception.
float Coverage(float a, float b) {
  if ((std::isinf(a) && b == 0) || (std::isinf(b) && a == 0))
    return std::numeric_limits<float>::quiet_NaN();
  return a * b;
}

// Returns false where the sample is to be left alone. Below the threshold the weight is the
// coverage itself; in the band above it the coverage is divided by threshold + sharpness.
bool CloudWeight(const PreparedShading& shading, float coverage, float& weight) {
  if (!std::isgreaterequal(coverage, shading.threshold)) {
    weight = coverage;
    return true;
  }
  if (!std::isless(coverage, shading.bandEdge)) return false;
  weight = RoundedQuotient(coverage, shading.threshold, shading.sharpness);
  return true;
}

// Any samples, settings and surface, one decision at a time, in the core's own state. A
// sample left alone is not written at all.
[[gnu::noinline, gnu::cold]] void ShadeAnySample(const PreparedShading& shading,
                                                 const float samples[2], float colour[3],
                                                 const std::uint32_t* source,
                                                 std::uint32_t* destination) {
  const OwnFloatingPoint own;
  float a = samples[0];
  float b = samples[1];
  UseAfterThisPoint(a, b);
  float weight;
  if (!CloudWeight(shading, Coverage(a, b), weight)) return;
  for (int channel = 0; channel < 3; ++channel)
    colour[channel] = RoundedBlend(weight, shading.cloud[channel], colour[channel]);
  *destination = *source;
}

// Any point and settings, in the core's own state.
[[gnu::noinline, gnu::cold]] bool ScaleAnyPoint(const PreparedShading& shading, float x, float y,
                                                float z, float scaled[3]) {
  const OwnFloatingPoint own;
  float point[3] = {x, y, z};
  UseAfterThisPoint(point[0], point[1], point[2]);
  const bool inRange = ScalePoint(shading, point, scaled);
  ComputeBeforeThisPoint(scaled[0], scaled[1], scaled[2]);
  return inRange;
}

// Calls sampleB, then sampleA, at the scaled point: samples gets a, b.
void Sample(const HostSamplerFunctions& samplers, const float scaled[3], float samples[2]) {
  samplers.sampleB(scaled[0], scaled[1], scaled[2], &samples[1]);
  samplers.sampleA(scaled[0], scaled[1], scaled[2], &samples[0]);
}

// What the path in line below does not take: the fast path where the renderer rounds otherwise
// than to nearest, and the general path, before the samplers for a point that the fast path
// does not take, after them for samples.
[[gnu::noinline, gnu::cold]] void ShadeOffTheNearestPath(const PreparedShading& shading, float x,
                                                         float y, float z, float colour[3],
                                                         const std::uint32_t* source,
                                                         std::uint32_t* destination,
                                                         const HostSamplerFunctions& samplers) {
  const bool fast = TakesFastPath(shading.fast, x, y, z, colour);
  float scaled[3];
  if (fast)
    ScaleInAnyRounding(shading.fast, x, y, z, scaled);
  else if (!ScaleAnyPoint(shading, x, y, z, scaled))
    return;
  float samples[2] = {};
  Sample(samplers, scaled, samples);
  if (!(fast && ShadeInAnyRounding(shading.fast, samples, colour, source, destination)))
    ShadeAnySample(shading, samples, colour, source, destination);
}

}  // namespace

PreparedShading PrepareShading(const ShaderParameters& parameters) {
  PreparedShading shading{};
  const float scales[3] = {parameters.xScale, parameters.yScale, parameters.zScale};
  shading.finiteScaleDivisors = true;
  for (int axis = 0; axis < 3; ++axis) {
    const double divisor = kPatternUnit * scales[axis];
    shading.scaleDivisors[axis] = divisor;
    shading.finiteScaleDivisors =
        shading.finiteScaleDivisors && IsFinite(divisor) && std::islessgreater(divisor, 0.0);
  }

  const float threshold = parameters.threshold;
  const float sharpness = parameters.sharpness;
  shading.threshold = threshold;
  shading.sharpness = sharpness;
  // The band holds no coverage when threshold + sharpness is zero (finite floats sum to a
  // double 0 exactly then), NaN or -inf: an edge of -inf says so.
  const bool finiteSum = IsFinite(threshold) && IsFinite(sharpness);
  const bool zeroSum = finiteSum && double{threshold} + double{sharpness} == 0;
  const float edge = LeastFloatNotBelowSum(threshold, sharpness);
  shading.bandEdge = zeroSum || std::isnan(edge) ? -kFloatInfinity : edge;

  shading.cloud[0] = parameters.red;
  shading.cloud[1] = parameters.green;
  shading.cloud[2] = parameters.blue;
  shading.fast = PrepareFastShading(parameters, shading.scaleDivisors, shading.bandEdge);
  return shading;
}

// Only the general path sets up a floating-point state of its own: the samplers run in the
// renderer's, as the fast path does. What does not need the samples is decided before they
// are taken, so that little is left to do when the samplers return.
int ShadeSample(const PreparedShading& shading, float x, float y, float z, float colour[3],
                const std::uint32_t* source, std::uint32_t* destination,
                const HostSamplerFunctions& samplers) {
  if (PassesFastGates(shading.fast, x, y, z, colour)) [[likely]] {
    float scaled[3];
    ScaleToNearest(shading.fast, x, y, z, scaled);
    if (FastPathRoundsToNearest(shading.fast)) [[likely]] {
      float samples[2] = {};
      Sample(samplers, scaled, samples);
      if (!ShadeToNearest(shading.fast, samples, colour, source, destination)) [[unlikely]]
        ShadeAnySample(shading, samples, colour, source, destination);
      return 1;
    }
  }
  ShadeOffTheNearestPath(shading, x, y, z, colour, source, destination, samplers);
  return 1;
}

}  // namespace vael
