// vael-host bench: what a sample costs through the shader DLL against calling the same two
// samplers directly, once with constant samplers (the call and the cloud rule alone) and once
// with the preview's noise samplers (the share of that overhead in a realistic sample), and
// through other shader DLLs that take turns with it in the same runs; how many pixels a preview
// renders per second on one and on two threads; and what the DLL weighs and costs to load. The
// figures come as a markdown table, followed by the processor and what one read of the SSE
// control register costs on it.
#include <windows.h>

#include <cpuid.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "noise_samplers.h"
#include "preview_render.h"
#include "printed_numbers.h"
#include "rgb_image.h"
#include "shader_library.h"
#include "stopwatch.h"
#include "subcommands.h"
#include "vael/host_tables.h"
#include "vael_plugin.h"

namespace vael_host {
namespace {

// Coverage 0.4: with the default settings every sample takes the blending path.
void VAEL_CDECL ConstantA(float, float, float, float* result) { *result = 0.5f; }
void VAEL_CDECL ConstantB(float, float, float, float* result) { *result = 0.8f; }
constexpr HostSamplerFunctions kConstantSamplers = {ConstantA, ConstantB};

struct Point {
  float x, y, z;
};

// What the default settings (every scale 1) make of an object point before sampling it.
constexpr double kSampledPerObjectUnit = 1.0 / kPatternUnit;

// Few enough to stay in the cache, so that neither loop waits for memory; a power of two, so
// that picking the next point costs no division.
constexpr std::size_t kPointCount = 4096;

struct BenchSettings {
  std::string library = LibraryBesideProgram();
  std::vector<std::string> others;  // timed beside it, in the same runs
  int samples = 1000000;
  int repeats = 7;
};

// Points spread over the surface of the preview's cube (object coordinates -1 to 1), and the
// same points as the default settings hand them to the samplers.
struct SurfacePoints {
  std::vector<Point> object, sampled;
};

SurfacePoints MakeSurfacePoints() {
  SurfacePoints points;
  std::uint32_t state = 12345u;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  };
  for (std::size_t i = 0; i < kPointCount; ++i) {
    float c[3] = {next(), next(), next()};
    c[i % 3] = i % 2 == 0 ? 1.0f : -1.0f;
    points.object.push_back({c[0], c[1], c[2]});
    points.sampled.push_back({static_cast<float>(c[0] * kSampledPerObjectUnit),
                              static_cast<float>(c[1] * kSampledPerObjectUnit),
                              static_cast<float>(c[2] * kSampledPerObjectUnit)});
  }
  return points;
}

// The optimiser must not see which functions the table holds: both loops call the samplers
// through pointers, as the DLL does.
HostSamplerFunctions Opaque(HostSamplerFunctions samplers) {
  asm volatile("" : "+m"(samplers));
  return samplers;
}

float ShadeThroughLibrary(const ShaderLibrary& shader, const HostSamplerFunctions& samplers,
                          const std::vector<Point>& points, int samples) {
  const std::uint32_t source = 1;
  float sum = 0.0f;
  for (int i = 0; i < samples; ++i) {
    const Point& p = points[static_cast<std::size_t>(i) & (kPointCount - 1)];
    float colour[3] = {200.0f, 180.0f, 150.0f};
    std::uint32_t destination = 0;
    shader.Shade(p.x, p.y, p.z, source, colour, destination, samplers);
    sum += colour[0];
  }
  return sum;
}

// The table comes by value, so that its two pointers stay in registers, as they do in the DLL.
float SampleDirectly(HostSamplerFunctions samplers, const std::vector<Point>& points, int samples) {
  float sum = 0.0f;
  for (int i = 0; i < samples; ++i) {
    const Point& p = points[static_cast<std::size_t>(i) & (kPointCount - 1)];
    float a, b;
    samplers.sampleB(p.x, p.y, p.z, &b);
    samplers.sampleA(p.x, p.y, p.z, &a);
    sum += a * b;
  }
  return sum;
}

// Keeps the loops' results alive.
volatile float resultSink;

// The best time of each work over repeats runs, after one warm-up run; the works take turns
// within a run, so that a slow stretch of the machine slows them alike, and each run starts
// with the next work, since a work runs faster or slower after some works than after others.
std::vector<double> BestSeconds(int repeats, const std::vector<std::function<void()>>& works) {
  const std::size_t count = works.size();
  std::vector<double> best(count, std::numeric_limits<double>::infinity());
  for (int run = -1; run < repeats; ++run) {
    for (std::size_t turn = 0; turn < count; ++turn) {
      const std::size_t i = (static_cast<std::size_t>(run + 1) + turn) % count;
      const double seconds = SecondsTaken(works[i]);
      if (run >= 0) best[i] = std::min(best[i], seconds);
    }
  }
  return best;
}

// One row of the report's markdown table.
void PrintRow(const std::string& what, const std::string& figure) {
  std::cout << "| " << what << " | " << figure << " |\n";
}

// The DLL under test first, then the others, each started with the default settings.
using Libraries = std::vector<std::unique_ptr<ShaderLibrary>>;

void PrintSamplerRows(const std::string& name, const Libraries& libraries,
                      const HostSamplerFunctions& table, const BenchSettings& settings) {
  const HostSamplerFunctions samplers = Opaque(table);
  const SurfacePoints points = MakeSurfacePoints();
  const int samples = settings.samples;
  std::vector<std::function<void()>> works;
  for (const auto& library : libraries)
    works.push_back(
        [&] { resultSink = ShadeThroughLibrary(*library, samplers, points.object, samples); });
  works.push_back([&] { resultSink = SampleDirectly(samplers, points.sampled, samples); });
  const std::vector<double> seconds = BestSeconds(settings.repeats, works);
  const double direct = seconds.back();
  const std::string prefix = name + " samplers: ns per sample ";
  PrintRow(prefix + "through the DLL", TwoDecimals(seconds[0] * 1e9 / samples));
  PrintRow(prefix + "calling them directly", TwoDecimals(direct * 1e9 / samples));
  PrintRow(name + " samplers: ratio", TwoDecimals(seconds[0] / direct));
  for (std::size_t i = 1; i < libraries.size(); ++i) {
    const std::string& other = settings.others[i - 1];
    PrintRow(prefix + "through " + other, TwoDecimals(seconds[i] * 1e9 / samples));
    PrintRow(name + " samplers: ratio for " + other, TwoDecimals(seconds[i] / direct));
  }
}

// The preview that the throughput is measured on: the size a user looks at.
constexpr ImageSize kPreviewSize = {640, 480};

void PrintPreviewRows(const ShaderLibrary& shader, int repeats) {
  const std::vector<double> seconds =
      BestSeconds(repeats, {[&] { RenderPreview(shader, kPreviewScene, kPreviewSize, 1); },
                            [&] { RenderPreview(shader, kPreviewScene, kPreviewSize, 2); }});
  const double one = seconds[0], two = seconds[1];
  constexpr double kPixels = double{kPreviewSize.width} * kPreviewSize.height;
  const std::string preview =
      "preview " + WholeText(kPreviewSize.width) + "x" + WholeText(kPreviewSize.height);
  PrintRow(preview + ": pixels per second on 1 thread", WholeText(std::llround(kPixels / one)));
  PrintRow(preview + ": pixels per second on 2 threads", WholeText(std::llround(kPixels / two)));
  PrintRow("2 threads against 1", TwoDecimals(one / two));
  PrintRow(preview + ": ms on 2 threads", TwoDecimals(two * 1000.0));
}

// The library's file size in bytes, and the best times of loading and unloading it: on its
// own, when the system libraries that it imports come and go with it, and as in a renderer
// that has the common dialogs loaded already. Measured while no one else holds the library,
// so that each load maps it afresh.
struct LibraryCost {
  std::uint64_t bytes;
  double aloneSeconds, besideDialogsSeconds;
};

LibraryCost MeasureLibrary(const std::string& path, int repeats) {
  const std::runtime_error failure("cannot measure the loading of '" + path + "'");
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) throw failure;
  const std::vector<std::function<void()>> loadAndUnload = {[&] {
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) throw failure;
    FreeLibrary(module);
  }};
  const double alone = BestSeconds(repeats, loadAndUnload)[0];
  const HMODULE dialogs = LoadLibraryA("comdlg32.dll");
  const double besideDialogs = BestSeconds(repeats, loadAndUnload)[0];
  if (dialogs != nullptr) FreeLibrary(dialogs);
  return {(std::uint64_t{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow, alone,
          besideDialogs};
}

// A chain of dependent SSE operations, as in a sample, with or without a read of the control
// register in each step: that read waits for the operations in flight, which costs a few
// cycles on some processors and several nanoseconds on others.
template <bool kReadControl>
float SseChain(int steps) {
  float value = 1.0f;
  std::uint32_t control;
  for (int step = 0; step < steps; ++step) {
    value = value * 0.999f + 0.001f;
    if constexpr (kReadControl) asm volatile("stmxcsr %0" : "=m"(control) : "x"(value));
  }
  return value;
}

double ControlReadNanoseconds(int repeats) {
  constexpr int kSteps = 10000000;
  const std::vector<double> seconds = BestSeconds(
      repeats,
      {[] { resultSink = SseChain<false>(kSteps); }, [] { resultSink = SseChain<true>(kSteps); }});
  return (seconds[1] - seconds[0]) * 1e9 / kSteps;
}

// The processor's brand string, as the processor itself gives it.
std::string ProcessorName() {
  unsigned words[12] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf)
    if (!__get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1],
                     &words[4 * leaf + 2], &words[4 * leaf + 3]))
      return "an unnamed processor";
  std::string name(reinterpret_cast<const char*>(words), sizeof words);
  name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
  name.erase(0, name.find_first_not_of(' '));
  return name;
}

void RunBench(const BenchSettings& settings) {
  constexpr int kLoads = 20;
  {
    // Loaded before anything is printed, so that a library that does not load or lacks an
    // export is reported alone; unloaded again before its loading is measured.
    Libraries libraries;
    libraries.push_back(std::make_unique<ShaderLibrary>(settings.library));
    for (const std::string& other : settings.others)
      libraries.push_back(std::make_unique<ShaderLibrary>(other));
    std::cout << settings.library << ": best of " << WholeText(settings.repeats) << " runs of "
              << WholeText(settings.samples) << " samples and of " << WholeText(settings.repeats)
              << " previews, best of " << WholeText(kLoads) << " loads\n\n"
              << "| Measure | Figure |\n|---|---|\n";
    for (const auto& library : libraries) library->Start(kDefaultParameters);
    PrintSamplerRows("constant", libraries, kConstantSamplers, settings);
    PrintSamplerRows("noise", libraries, kNoiseSamplers, settings);
    PrintPreviewRows(*libraries[0], settings.repeats);
    for (const auto& library : libraries) library->Close();
  }
  const LibraryCost cost = MeasureLibrary(settings.library, kLoads);
  PrintRow("the DLL: size in bytes", WholeText(static_cast<long long>(cost.bytes)));
  PrintRow("the DLL: ms to load and unload, its system DLLs with it",
           TwoDecimals(cost.aloneSeconds * 1000.0));
  PrintRow("the DLL: ms to load and unload, the common dialogs already loaded",
           TwoDecimals(cost.besideDialogsSeconds * 1000.0));
  std::cout << "\n"
            << ProcessorName() << ": one read of the SSE control register (stmxcsr) "
            << "among dependent SSE operations costs "
            << TwoDecimals(ControlReadNanoseconds(settings.repeats)) << " ns\n";
}

}  // namespace

void AddBenchCommand(CLI::App& app) {
  const auto [command, settings] = AddSubcommand<BenchSettings>(
      app, "bench", "Times the shader's sampling, the previews and the loading of the library.",
      RunBench);
  command->footer(
      "A sample through the library against calling its samplers directly, a 640x480 preview\n"
      "on one and on two threads, and loading the library; the figures as a markdown table.\n"
      "Libraries given with --against take turns with it in the same runs: their figures can be\n"
      "compared with its figures, where separate runs would differ by more than they do.");
  command
      ->add_option("--against", settings->others,
                   "another shader library to time samples through beside it (repeatable)")
      ->type_name("PATH");
  command->add_option("--samples", settings->samples, "samples per timed run")
      ->check(CLI::Range(1, 100000000));
  command
      ->add_option("--repeats", settings->repeats,
                   "timed runs of each loop and preview, of which the best counts")
      ->check(CLI::Range(1, 1000));
}

}  // namespace vael_host
