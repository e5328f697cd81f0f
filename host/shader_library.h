// A shader DLL as the renderer sees it: loaded by path, its exports found by the names that
// vael/shader_exports.h gives and called through the pointer types declared there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "vael/shader_exports.h"

namespace vael_host {

// The plug-in's DLL in the folder of the running program.
std::string LibraryBesideProgram();

class ShaderLibrary {
 public:
  // Loads the library and finds the four texture exports; throws std::runtime_error when
  // the library does not load or one of them is missing.
  explicit ShaderLibrary(const std::string& path);

  void Start(const std::string& parameters) const { startup_(0, 0, parameters.c_str()); }
  void Morph(const std::string& parameters, float factor) const {
    morph_(parameters.c_str(), factor);
  }
  // One sample, with the fifteen slots the renderer passes; colour is changed in place.
  void Shade(float x, float y, float z, const std::uint32_t& source, float* colour,
             std::uint32_t& destination, const HostSamplerFunctions& samplers) const {
    procedure_(0, 0, 0, x, y, z, 0, 0, 0, &source, 0, colour, 0, &destination, &samplers);
  }
  void Close() const { close_(); }
  // Runs the library's settings editor; throws when the library has none.
  char* Edit(char* parameters, const HostMemoryFunctions& memory) const;

 private:
  std::string path_;
  std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> module_;
  ExternalTextureStartupFunction startup_;
  ExternalTextureMorphFunction morph_;
  ExternalTextureProcedureFunction procedure_;
  ExternalTextureCloseFunction close_;
  SetExternalParametersFunction edit_;  // null where the library has no editor
};

}  // namespace vael_host
