// vael-host: a console program that plays the renderer's part toward a shader DLL, so that
// the DLL can be run, looked at and timed without the renderer. Its work comes as subcommands;
// a wrong command line exits with 2, a failure of the work with 1, each with one line on stderr,
// and no subcommand at all with 2 and the help, which shows each subcommand at work.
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
  app.footer(
      "Examples:\n"
      "  vael-host preview --params \"# 1.00 1.00 4.00 0.20 0.80 40.00 40.00 60.00\" \\\n"
      "    --out tall.png\n"
      "  vael-host sheet \"# 1.00 1.00 1.00 0.20 0.80 30.00 50.00 110.00\" --out sheet.png\n"
      "  vael-host morph \"# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00\" \\\n"
      "    \"# 2.00 2.00 0.50 0.50 0.25 40.00 40.00 60.00\" --frames 5 --out morph.png\n"
      "  vael-host edit \"# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00\"\n"
      "  vael-host bench --samples 1000000\n"
      "Each subcommand lists its own options: vael-host SUBCOMMAND --help");
  // Checked after parsing, so that an unknown subcommand is reported as such.
  bool noSubcommand = false;
  app.final_callback([&] { noSubcommand = app.get_subcommands().empty(); });
  try {
    app.parse(argc, argv);
    if (noSubcommand) {
      std::cerr << app.help();
      return kExitUsage;
    }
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
