// vael-host edit [STRING]: opens the shader's own settings dialog on a parameter string, as
// the renderer does when a user edits a material, and prints the string that comes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

#include "command_line.h"
#include "printed_numbers.h"
#include "shader_library.h"
#include "subcommands.h"
#include "vael/host_tables.h"

namespace vael_host {
namespace {

// The renderer's allocator for parameter strings. It keeps every block it gave out until the
// block is released, so that a leaked or twice-released string shows in the summary.
struct BlockLedger {
  int allocated = 0;
  int released = 0;
  int strayReleases = 0;  // of a block that is not out: released twice, or never allocated
  std::set<void*> out;
};
BlockLedger ledger;

void* VAEL_CDECL AllocateForShader(std::uint32_t byteCount) {
  ++ledger.allocated;
  void* block = std::malloc(byteCount);
  if (block != nullptr) ledger.out.insert(block);
  return block;
}

void VAEL_CDECL ReleaseForShader(void* text) {
  ++ledger.released;
  if (ledger.out.erase(text) == 0) {
    ++ledger.strayReleases;
    return;
  }
  std::free(text);
}

constexpr HostMemoryFunctions kMemory = {AllocateForShader, ReleaseForShader};

// A material's string lives in the renderer's memory like any other.
char* RendererCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  ledger.out.insert(copy);
  return copy;
}

// The renderer drops a material's string when the material goes.
void RendererDrop(char* text) {
  if (text != nullptr && ledger.out.erase(text) == 1) std::free(text);
}

struct EditSettings {
  std::string library = LibraryBesideProgram();
  std::optional<std::string> parameters;
  int edits = 1;
};

void RunEdit(const EditSettings& settings) {
  const ShaderLibrary shader(settings.library);
  char* material = settings.parameters ? RendererCopy(*settings.parameters) : nullptr;
  for (int edit = 0; edit < settings.edits; ++edit) {
    char* result = shader.Edit(material, kMemory);
    if (result == material)
      std::cout << "edit cancelled\n";
    else
      std::cout << (result != nullptr ? result : "(no string)") << '\n';
    material = result;
  }
  RendererDrop(material);
  std::cout << "shader called allocate " << WholeText(ledger.allocated) << " times, release "
            << WholeText(ledger.released) << " times\n";
  if (ledger.strayReleases != 0 || !ledger.out.empty())
    throw std::runtime_error(
        "blocks released twice or never allocated: " + WholeText(ledger.strayReleases) +
        ", blocks never released: " + WholeText(static_cast<long long>(ledger.out.size())));
}

}  // namespace

void AddEditCommand(CLI::App& app) {
  const auto [command, settings] = AddSubcommand<EditSettings>(
      app, "edit", "Opens the shader's settings dialog on a parameter string, prints the result.",
      RunEdit);
  command->footer(
      "Prints the string that the shader returns, or that the edit was cancelled, and how\n"
      "often the shader called the renderer's allocate and release.");
  command->add_option("STRING", settings->parameters, "the parameter string to edit");
  command
      ->add_option("--edits", settings->edits,
                   "edits in a row, each on the string the one before returned")
      ->check(CLI::Range(1, 1000000));
}

}  // namespace vael_host
