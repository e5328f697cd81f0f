// The noise is stb_perlin's fractal sum (its octaves each drawn from another permutation), so
// every run and every machine renders the same image; here only its frequency, placement and
// mapping into each field's range.
#include "noise_samplers.h"

#include <algorithm>
#include <cmath>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace vael_host {
namespace {

// Octaves at not quite double frequency and half amplitude; the sum is divided by the
// amplitudes' total, so it keeps the first octave's range.
constexpr int kOctaves = 4;
constexpr float kLacunarity = 2.03f;
constexpr float kGain = 0.5f;
constexpr float kAmplitudeTotal = 1.0f + 0.5f + 0.25f + 0.125f;

struct FractalField {
  float frequency;
  float offset;   // keeps the two fields uncorrelated, and off the lattice at the origin
  float centre;   // the field's value where the noise sum is 0
  float spread;   // how far a noise sum of 1 moves it
  float ceiling;  // where the field saturates: clear sky between the clouds
};

constexpr FractalField kBroadField = {0.2f, 23.9f, 0.9f, 3.2f, 1.1f};
constexpr FractalField kFineField = {0.45f, 13.1f, 0.98f, 0.9f, 1.1f};

// stb_perlin converts coordinates to int, which is defined only while they are moderate: a
// point farther out (a scale near zero sends it there) is wrapped by the noise's period of
// 256, and one that is not finite counts as 0.
float Tame(float coordinate) {
  if (std::fabs(coordinate) < 1.0e6f) return coordinate;
  return std::isfinite(coordinate) ? std::fmod(coordinate, 256.0f) : 0.0f;
}

float SampleField(const FractalField& field, float x, float y, float z) {
  const float sum = stb_perlin_fbm_noise3(
      Tame(x) * field.frequency + field.offset, Tame(y) * field.frequency - field.offset,
      Tame(z) * field.frequency + 0.5f * field.offset, kLacunarity, kGain, kOctaves);
  return std::clamp(field.centre + field.spread * sum / kAmplitudeTotal, 0.0f, field.ceiling);
}

}  // namespace

void VAEL_CDECL SampleBroadNoise(float x, float y, float z, float* result) {
  *result = SampleField(kBroadField, x, y, z);
}

void VAEL_CDECL SampleFineNoise(float x, float y, float z, float* result) {
  *result = SampleField(kFineField, x, y, z);
}

}  // namespace vael_host
