// Shades samples of one kind through the core, for scripts/exact-path-share.sh, which builds
// this program with coverage counters and reads from them how often the out-of-line paths of
// core/exact_rounding ran. The shipped code carries no counter of its own.
//   exact_path_share KIND COUNT
// KIND: constant (the bench's constant samplers on the default settings), ordinary (the
// default settings, samples spread over 0 to 1.1, any surface colour from 0 to 255), bytes (the
// same with whole-number colours, as from 8-bit pictures), settings (random threshold,
// sharpness and cloud colour too), any (every operand any finite float).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/shade_sample.h"
#include "core/shader_parameters.h"
#include "tests/support/chosen_samplers.h"

namespace vael {
namespace {

std::mt19937_64 random(2026);

float Uniform(float low, float high) {
  return std::uniform_real_distribution<float>(low, high)(random);
}

float AnyFinite() {
  for (;;) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) return value;
  }
}

struct Sample {
  ShaderParameters parameters;
  float point[3];
  float a, b;
  float colour[3];
};

Sample Next(const char* kind) {
  Sample sample{};
  for (float& coordinate : sample.point) coordinate = Uniform(-1.0f, 1.0f);
  if (std::strcmp(kind, "constant") == 0) {
    sample.a = 0.5f;
    sample.b = 0.8f;
    sample.colour[0] = 200.0f;
    sample.colour[1] = 180.0f;
    sample.colour[2] = 150.0f;
  } else if (std::strcmp(kind, "any") == 0) {
    for (float ShaderParameters::*field : kParameterFields) sample.parameters.*field = AnyFinite();
    for (float& coordinate : sample.point) coordinate = AnyFinite();
    sample.a = AnyFinite();
    sample.b = AnyFinite();
    for (float& channel : sample.colour) channel = AnyFinite();
  } else {
    if (std::strcmp(kind, "settings") == 0) {
      sample.parameters.threshold = Uniform(0.0f, 1.0f);
      sample.parameters.sharpness = Uniform(0.0f, 1.0f);
      sample.parameters.red = Uniform(0.0f, 255.0f);
      sample.parameters.green = Uniform(0.0f, 255.0f);
      sample.parameters.blue = Uniform(0.0f, 255.0f);
    }
    sample.a = Uniform(0.0f, 1.1f);
    sample.b = Uniform(0.0f, 1.1f);
    for (float& channel : sample.colour) channel = Uniform(0.0f, 255.0f);
    if (std::strcmp(kind, "bytes") == 0)
      for (float& channel : sample.colour) channel = std::floor(channel);
  }
  return sample;
}

void ShadeSamples(const char* kind, long count) {
  const std::uint32_t source = 1;
  std::uint32_t destination = 0;
  PreparedShading shading = PrepareShading(ShaderParameters{});
  const bool newSettingsEachTime =
      std::strcmp(kind, "settings") == 0 || std::strcmp(kind, "any") == 0;
  for (long i = 0; i < count; ++i) {
    Sample sample = Next(kind);
    if (newSettingsEachTime) shading = PrepareShading(sample.parameters);
    chosenSampleA = sample.a;
    chosenSampleB = sample.b;
    ShadeSample(shading, sample.point[0], sample.point[1], sample.point[2], sample.colour, &source,
                &destination, kChosenSamplers);
  }
}

}  // namespace
}  // namespace vael

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: exact_path_share constant|ordinary|bytes|settings|any COUNT\n");
    return 2;
  }
  vael::ShadeSamples(argv[1], std::atol(argv[2]));
  return 0;
}
