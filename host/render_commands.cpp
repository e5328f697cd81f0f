// The subcommands that render previews: preview (one picture of a parameter string, optionally
// morphed toward a second one), sheet (a grid over threshold and sharpness) and morph (a strip
// from one string to another through the shader's own interpolation).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "captioned_grid.h"
#include "command_line.h"
#include "image_file.h"
#include "preview_render.h"
#include "printed_numbers.h"
#include "rgb_image.h"
#include "shader_library.h"
#include "subcommands.h"
#include "vael_plugin.h"

namespace vael_host {
namespace {

// One thread per core, as the system counts them, and at least one.
int DefaultThreadCount() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Where a rendering subcommand writes its image, and how many threads render it.
struct RenderOutput {
  std::string path;
  int threads = DefaultThreadCount();
};

// --out PATH and --threads N.
void AddOutputOptions(CLI::App& command, RenderOutput& output) {
  command
      .add_option("--out", output.path, "the image to write: PNG, or BMP when PATH ends with .bmp")
      ->type_name("PATH");
  command.add_option("--threads", output.threads, "how many threads render (one per core)")
      ->check(CLI::Range(1, 64));
}

// "rendered in 280.50 ms on 2 threads"
std::string RenderTimeText(double seconds, int threadCount) {
  return "rendered in " + TwoDecimals(seconds * 1000.0) + " ms on " + WholeText(threadCount) +
         (threadCount == 1 ? " thread" : " threads");
}

// Ends the shader's use, writes image and says so ("PATH: WxH pixels, N bytes"), then how it
// was rendered.
void Deliver(const ShaderLibrary& shader, const RenderOutput& output, const RgbImage& image,
             const std::string& rendering) {
  shader.Close();
  const std::size_t bytes = SaveImage(output.path, image);
  std::cout << output.path << ": " << WholeText(image.width) << 'x' << WholeText(image.height)
            << " pixels, " << WholeText(static_cast<long long>(bytes)) << " bytes\n"
            << rendering << '\n';
}

// Renders the cells one after another, each on every thread, since the shader's settings
// change between cells (call rules: vael/shader_exports.h): prepare(column, row) sets the
// shader up for a cell and returns its caption. Then lays them out and delivers the sheet.
void RenderGrid(const ShaderLibrary& shader, const GridLayout& layout, const RenderOutput& output,
                const std::function<std::string(int column, int row)>& prepare) {
  std::vector<CaptionedPicture> cells;
  double seconds = 0.0;
  for (int row = 0; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      std::string caption = prepare(column, row);
      Preview preview = RenderPreview(shader, kPreviewScene, layout.cell, output.threads);
      seconds += preview.seconds;
      cells.push_back({std::move(preview.image), std::move(caption)});
    }
  }
  Deliver(shader, output, LayOutGrid(layout, cells), RenderTimeText(seconds, output.threads));
}

struct PreviewSettings {
  std::string library = LibraryBesideProgram();
  std::string parameters = kDefaultParameters;
  std::optional<std::string> morphTarget;
  float factor = 0.5f;
  std::string size = "320x240";
  std::string surface = ColourText(kPreviewScene.surface);
  std::string background = ColourText(kPreviewScene.background);
  RenderOutput output = {"preview.png"};
};

void RunPreview(const PreviewSettings& settings) {
  const ShaderLibrary shader(settings.library);
  shader.Start(settings.parameters);
  if (settings.morphTarget) shader.Morph(*settings.morphTarget, settings.factor);
  const PreviewScene scene = {ReadColour(settings.surface), ReadColour(settings.background)};
  const Preview preview =
      RenderPreview(shader, scene, ReadImageSize(settings.size), settings.output.threads);
  Deliver(shader, settings.output, preview.image,
          RenderTimeText(preview.seconds, settings.output.threads) + ": " +
              WholeText(static_cast<long long>(preview.counts.shaded)) + " samples shaded, " +
              WholeText(static_cast<long long>(preview.counts.changed)) + " changed by the shader");
}

// The eight numbers of a parameter string as words: its text after '#' split at blanks, the
// missing ones taken from the default string, any beyond the eighth left out. The plug-in
// keeps every value that a string leaves out from the string loaded before it, so each
// string the sheet hands over holds all eight.
std::vector<std::string> ParameterWords(const std::string& text) {
  const auto split = [](const std::string& numbers) {
    std::istringstream in(numbers);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  };
  std::vector<std::string> words = split(text.substr(1));
  const std::vector<std::string> defaults = split(std::string(kDefaultParameters).substr(1));
  for (std::size_t i = words.size(); i < defaults.size(); ++i) words.push_back(defaults[i]);
  words.resize(defaults.size());
  return words;
}

std::string ParameterText(const std::vector<std::string>& words) {
  std::string text = "#";
  for (const std::string& word : words) text += ' ' + word;
  return text;
}

struct SheetSettings {
  std::string library = LibraryBesideProgram();
  std::string parameters = kDefaultParameters;
  // From clouds only in the thinnest places to clouds nearly everywhere, and from no band
  // (a hard edge at the threshold) to the default band.
  std::string thresholds = "0.1,0.3,0.5,0.7";
  std::string sharpnesses = "0,0.2,0.5,0.8";
  std::string cell = "160x120";
  RenderOutput output = {"sheet.png"};
};

// Each cell gets the base string with its own threshold and sharpness, loaded before its
// samples are shaded, as a renderer loads each material's own string.
void RunSheet(const SheetSettings& settings) {
  const ShaderLibrary shader(settings.library);
  const std::vector<float> thresholds = ReadList(settings.thresholds, kSettingList);
  const std::vector<float> sharpnesses = ReadList(settings.sharpnesses, kSettingList);
  const std::vector<std::string> base = ParameterWords(settings.parameters);
  const GridLayout layout = {
      static_cast<int>(sharpnesses.size()), static_cast<int>(thresholds.size()),
      ReadImageSize(settings.cell),
      "threshold down, sharpness across, the rest from " + ParameterText(base)};
  RenderGrid(shader, layout, settings.output, [&](int column, int row) {
    std::vector<std::string> cell = base;
    cell[kThresholdPosition] = ShortestText(thresholds[row]);
    cell[kSharpnessPosition] = ShortestText(sharpnesses[column]);
    shader.Start(ParameterText(cell));
    return "t " + TwoDecimals(thresholds[row]) + "  s " + TwoDecimals(sharpnesses[column]);
  });
}

struct MorphSettings {
  std::string library = LibraryBesideProgram();
  std::string from, to;
  int frames = 5;
  std::string cell = "160x120";
  RenderOutput output = {"morph.png"};
};

void RunMorph(const MorphSettings& settings) {
  const ShaderLibrary shader(settings.library);
  const GridLayout layout = {settings.frames, 1, ReadImageSize(settings.cell),
                             "from " + settings.from + "  to " + settings.to};
  RenderGrid(shader, layout, settings.output, [&](int frame, int) {
    // 1 keeps FROM, 0 gives TO, evenly spaced between. Morphing moves the set itself, so
    // every frame starts again from FROM.
    const float factor = 1.0f - static_cast<float>(frame) / static_cast<float>(settings.frames - 1);
    shader.Start(settings.from);
    shader.Morph(settings.to, factor);
    return "factor " + TwoDecimals(factor);
  });
}

}  // namespace

void AddPreviewCommand(CLI::App& app) {
  const auto [command, settings] = AddSubcommand<PreviewSettings>(
      app, "preview", "Renders a cube with rounded edges shaded by the shader library.",
      RunPreview);
  command->add_option("--params", settings->parameters, "the parameter string to start with")
      ->check(kParameterString);
  command->add_option("--morph", settings->morphTarget,
                      "a parameter string to morph toward after the start");
  command
      ->add_option("--factor", settings->factor,
                   "the morph factor: 0 gives the --morph settings, 1 keeps the start")
      ->check(Accepting(kFiniteNumber))
      ->needs("--morph");
  AddListOption(*command, "--size", settings->size, kImageSize, "the image size in pixels");
  AddOutputOptions(*command, settings->output);
  AddListOption(*command, "--surface", settings->surface, kColour, "the cube's colour");
  AddListOption(*command, "--background", settings->background, kColour, "the background colour");
}

void AddSheetCommand(CLI::App& app) {
  const auto [command, settings] = AddSubcommand<SheetSettings>(
      app, "sheet", "Renders a grid of previews over threshold and sharpness, labelled.", RunSheet);
  command->footer(
      "Threshold changes down the rows, sharpness across the columns. A cell's string is\n"
      "STRING's words after '#' (missing ones from the default string) with the fourth and\n"
      "fifth replaced by the cell's threshold and sharpness.");
  command->add_option("STRING", settings->parameters, "the parameter string")
      ->check(kParameterString);
  AddListOption(*command, "--thresholds", settings->thresholds, kSettingList,
                "the thresholds of the rows");
  AddListOption(*command, "--sharpness", settings->sharpnesses, kSettingList,
                "the sharpness of the columns");
  AddListOption(*command, "--cell", settings->cell, kImageSize,
                "the size of each picture in pixels");
  AddOutputOptions(*command, settings->output);
}

void AddMorphCommand(CLI::App& app) {
  const auto [command, settings] = AddSubcommand<MorphSettings>(
      app, "morph", "Renders a strip of previews morphing from one string to another.", RunMorph);
  command->footer(
      "Each frame starts the shader with FROM and morphs it toward TO with a factor from 1\n"
      "(FROM) down to 0 (TO), which labels the frame.");
  command->add_option("FROM", settings->from, "the parameter string to start each frame with")
      ->required()
      ->check(kParameterString);
  command->add_option("TO", settings->to, "the parameter string to morph toward")->required();
  command->add_option("--frames", settings->frames, "how many frames, FROM and TO among them")
      ->check(CLI::Range(2, 64));
  AddListOption(*command, "--cell", settings->cell, kImageSize,
                "the size of each picture in pixels");
  AddOutputOptions(*command, settings->output);
}

}  // namespace vael_host
