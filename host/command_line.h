// The command-line wiring that the subcommands share: a subcommand with its --dll option, and
// the checks and readers of option values that CLI11 has no validator for.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rgb_image.h"

namespace vael_host {

// Adds a subcommand with its --dll option. Its settings live as long as the parser, which
// fills them, and its callback, which hands them to run once the whole command line is read.
template <typename Settings>
std::pair<CLI::App*, Settings*> AddSubcommand(CLI::App& app, std::string name, std::string summary,
                                              void (*run)(const Settings&)) {
  auto settings = std::make_shared<Settings>();
  CLI::App* command = app.add_subcommand(std::move(name), std::move(summary));
  command->add_option("--dll", settings->library, "the shader library")->type_name("PATH");
  command->callback([settings, run] { run(*settings); });
  return {command, settings.get()};
}

// A text that _ExternalTextureStartup accepts: '#' first. The library answers any other text
// with a message box that waits for a user.
extern const CLI::Validator kParameterString;

// Numbers as the user writes them in one option: decimal with '.', whatever the locale,
// separated by one character, none left empty, each finite and within a range. CLI11's
// lists skip empty items, and its numbers take hexadecimal, "inf" and "nan".
struct NumberList {
  const char* typeName;  // as --help shows it
  char separator;
  std::size_t fewest, most;
  double lowest, highest;
  bool whole;
};
// As far as a float goes, and farther than any setting a user means.
inline constexpr double kAnyFloat = 3.0e38;
inline constexpr NumberList kImageSize = {"WxH", 'x', 2, 2, 1, 16384, true};
inline constexpr NumberList kColour = {"R,G,B", ',', 3, 3, 0, 255, false};
inline constexpr NumberList kSettingList = {"LIST", ',', 1, 16, -kAnyFloat, kAnyFloat, false};
inline constexpr NumberList kFiniteNumber = {"FLOAT", ',', 1, 1, -kAnyFloat, kAnyFloat, false};
CLI::Validator Accepting(const NumberList& list);

// An option whose text is such a list; text holds the default.
void AddListOption(CLI::App& command, std::string name, std::string& text, const NumberList& list,
                   std::string help);

// The values of an option text that its validator has accepted.
std::vector<float> ReadList(const std::string& text, const NumberList& list);
ImageSize ReadImageSize(const std::string& text);
std::array<float, 3> ReadColour(const std::string& text);
// "240,228,204"
std::string ColourText(const std::array<float, 3>& colour);

}  // namespace vael_host
