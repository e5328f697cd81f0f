// vael-host: a console program that plays the renderer's part toward a shader DLL, so that
// the DLL can be run, looked at and timed without the renderer. Its work comes as subcommands;
// a wrong command line exits with 2, a failure of the work with 1, each with one line on stderr.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

#include "subcommands.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Report(int exitCode, const std::string& message) {
  std::cerr << "vael-host: " << message << '\n';
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Plays the renderer's part toward a shader DLL.", "vael-host");
  app.option_defaults()->always_capture_default();
  vael_host::AddPreviewCommand(app);
  vael_host::AddSheetCommand(app);
  vael_host::AddMorphCommand(app);
  vael_host::AddEditCommand(app);
  vael_host::AddBenchCommand(app);
  // Checked after parsing, so that an unknown subcommand is reported as such.
  app.final_callback([&app] {
    if (app.get_subcommands().empty()) throw CLI::RequiredError("A subcommand");
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    std::string where;
    for (const CLI::App* command : app.get_subcommands()) where += command->get_name() + ": ";
    return Report(kExitUsage, where + error.what());
  } catch (const std::exception& error) {
    return Report(kExitFailure, error.what());
  }
  return 0;
}
