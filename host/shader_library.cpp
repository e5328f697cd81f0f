// Loading a shader DLL the way the renderer does: LoadLibraryA on the path, GetProcAddress on
// each exported name, FreeLibrary when the use ends (also when a constructor step throws).
#include "shader_library.h"

#include <stdexcept>

#include "printed_numbers.h"
#include "vael_plugin.h"

namespace vael_host {
namespace {

HMODULE Load(const std::string& path) {
  const HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr)
    throw std::runtime_error("cannot load shader library '" + path + "' (Windows error " +
                             WholeText(GetLastError()) + ")");
  return module;
}

template <typename Function>
Function Find(HMODULE module, const char* name, const std::string& path, bool required = true) {
  // FARPROC passes through the generic function pointer type, which any other converts to.
  const auto function =
      reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (function == nullptr && required)
    throw std::runtime_error("shader library '" + path + "' has no export " + name);
  return function;
}

}  // namespace

std::string LibraryBesideProgram() {
  char path[MAX_PATH];
  const std::string program(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  const std::size_t slash = program.find_last_of("\\/");
  return program.substr(0, slash == std::string::npos ? 0 : slash + 1) + kLibraryFileName;
}

ShaderLibrary::ShaderLibrary(const std::string& path)
    : path_(path),
      module_(Load(path), &FreeLibrary),
      startup_(
          Find<ExternalTextureStartupFunction>(module_.get(), kExternalTextureStartupName, path)),
      morph_(Find<ExternalTextureMorphFunction>(module_.get(), kExternalTextureMorphName, path)),
      procedure_(Find<ExternalTextureProcedureFunction>(module_.get(),
                                                        kExternalTextureProcedureName, path)),
      close_(Find<ExternalTextureCloseFunction>(module_.get(), kExternalTextureCloseName, path)),
      edit_(Find<SetExternalParametersFunction>(module_.get(), kSetExternalParametersName, path,
                                                false)) {}

char* ShaderLibrary::Edit(char* parameters, const HostMemoryFunctions& memory) const {
  if (edit_ == nullptr)
    throw std::runtime_error("shader library '" + path_ + "' has no export " +
                             kSetExternalParametersName);
  return edit_(parameters, nullptr, &memory);
}

}  // namespace vael_host
