// vael-host's subcommands, each in a file of its own with its work: what main puts on the
// command line.
#pragma once

#include <CLI/CLI.hpp>

namespace vael_host {

// Each adds a subcommand to app, whose callback does the work and throws std::runtime_error
// when the work fails.
void AddPreviewCommand(CLI::App& app);
void AddSheetCommand(CLI::App& app);
void AddMorphCommand(CLI::App& app);
void AddEditCommand(CLI::App& app);
void AddBenchCommand(CLI::App& app);

}  // namespace vael_host
