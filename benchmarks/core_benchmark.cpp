// Native timings of the shader core: one shaded sample with trivial samplers (the cloud
// rule's own cost), samples and a morph that need the exact evaluations, and the parameter
// string's reader and writer.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>

#include "core/shade_sample.h"
#include "core/shader_parameters.h"

namespace vael {

namespace {

void ConstantA(float, float, float, float* result) { *result = 0.5f; }
void ConstantB(float, float, float, float* result) { *result = 0.8f; }

void ShadeOneSample(benchmark::State& state) {
  const PreparedShading shading = PrepareShading(ShaderParameters{});
  HostSamplerFunctions samplers = {ConstantA, ConstantB};
  benchmark::DoNotOptimize(samplers);
  const std::uint32_t source = 1;
  float x = 0.25f;
  for (auto _ : state) {
    float colour[3] = {200.0f, 180.0f, 150.0f};
    std::uint32_t destination = 0;
    ShadeSample(shading, x, 0.5f, -0.75f, colour, &source, &destination, samplers);
    benchmark::DoNotOptimize(colour);
    x += 1e-3f;
  }
}
BENCHMARK(ShadeOneSample);

// Samples whose every rounding needs the exact evaluation: a band weight next to a tie, then
// channels blended exactly onto ties (the first), and a blend weight next to a tie (the second).
float tieA = 0.0f;
void TieA(float, float, float, float* result) { *result = tieA; }
void One(float, float, float, float* result) { *result = 1.0f; }

void ShadeSamplesOnTies(benchmark::State& state) {
  ShaderParameters band;
  band.threshold = std::bit_cast<float>(0x32C47B3Fu);
  band.sharpness = std::bit_cast<float>(0x3FBB4A98u);
  ShaderParameters blend;
  blend.red = 1.0f;
  blend.green = std::bit_cast<float>(0x3F800001u);
  blend.blue = 1.0f;
  const PreparedShading shadings[2] = {PrepareShading(band), PrepareShading(blend)};
  const float coverages[2] = {std::bit_cast<float>(0x3F60BFF1u), 0x1p-10f};
  HostSamplerFunctions samplers = {TieA, One};
  benchmark::DoNotOptimize(samplers);
  const std::uint32_t source = 1;
  int which = 0;
  for (auto _ : state) {
    tieA = coverages[which];
    float colour[3] = {std::bit_cast<float>(0x3F800200u), std::bit_cast<float>(0x3F800201u),
                       std::bit_cast<float>(0x3F800201u)};
    std::uint32_t destination = 0;
    ShadeSample(shadings[which], 0.25f, 0.5f, -0.75f, colour, &source, &destination, samplers);
    benchmark::DoNotOptimize(colour);
    which ^= 1;
  }
}
BENCHMARK(ShadeSamplesOnTies);

void MorphTowardTies(benchmark::State& state) {
  for (auto _ : state) {
    ShaderParameters parameters;
    parameters.red = std::bit_cast<float>(0x3FE63D81u);
    MorphParameters(parameters, "# 1 1 1 0.2 0.8 1 128 128", std::bit_cast<float>(0x33A04000u));
    benchmark::DoNotOptimize(parameters);
  }
}
BENCHMARK(MorphTowardTies);

void LoadDefaultString(benchmark::State& state) {
  ShaderParameters parameters;
  for (auto _ : state) {
    LoadParameters(parameters, "# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00");
    benchmark::DoNotOptimize(parameters);
  }
}
BENCHMARK(LoadDefaultString);

void FormatDefaultSet(benchmark::State& state) {
  const ShaderParameters parameters;
  std::array<char, kParameterTextCapacity> text;
  for (auto _ : state) benchmark::DoNotOptimize(FormatParameters(parameters, text));
}
BENCHMARK(FormatDefaultSet);

}  // namespace

}  // namespace vael

BENCHMARK_MAIN();
