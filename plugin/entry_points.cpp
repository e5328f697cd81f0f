// The six exports through which the renderer drives the plug-in, defined against their
// declarations in the renderer interface. Each is a few lines over the shader core or the
// settings editor. The renderer's floating-point state is its own: traps stay masked across
// the calls that show windows, and the core's arithmetic runs in the core's own state.
#include "vael/shader_exports.h"

#include "core/floating_point_state.h"
#include "core/shade_sample.h"
#include "core/shader_parameters.h"
#include "plugin/held_floating_point.h"
#include "plugin/parameter_editing.h"

namespace vael {
namespace {

// One parameter set per process, shared by every material.
ShaderParameters shaderParameters;

// This library, where the dialog finds its template and picture.
HINSTANCE moduleHandle = nullptr;

// What shading reads of the set, prepared when the library is loaded and again before returning
// by every entry point that can change the set (start-up, morph, editing with the dialog and
// its colour picker), none of which overlaps shading (call rules: vael/shader_exports.h).
PreparedShading preparedShading;

// Changes the shared set and prepares shading for it again, in the core's own state.
template <typename Change>
void ChangeSharedSet(const Change& change) {
  const OwnFloatingPointForSettings own;
  change(shaderParameters);
  preparedShading = PrepareShading(shaderParameters);
}

// At load, and after the settings dialog, which changes the set as it goes.
void PrepareSharedShading() {
  ChangeSharedSet([](ShaderParameters&) {});
}

}  // namespace
}  // namespace vael

using vael::ChangeSharedSet;
using vael::moduleHandle;
using vael::preparedShading;
using vael::PrepareSharedShading;
using vael::shaderParameters;

extern "C" {

// MinGW's C runtime calls it by this name with every reason, on attach before the static
// constructors. The renderer's threads cost nothing here. DisableThreadLibraryCalls would not
// spare them the loader's calls: the loader refuses it to a DLL with a TLS directory, and
// MinGW's runtime gives every DLL one.
BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (module != nullptr) moduleHandle = module;
    PrepareSharedShading();
  }
  return TRUE;
}

int ExternalTextureStartup(std::int32_t, std::int32_t, const char* parameterText) {
  const vael::HeldFloatingPoint held;
  if (parameterText == nullptr || parameterText[0] != vael::kParameterLead)
    MessageBoxA(GetFocus(), "External texture: Startup", "Parameter list missing", MB_SYSTEMMODAL);
  else
    ChangeSharedSet([&](vael::ShaderParameters& set) { vael::LoadParameters(set, parameterText); });
  return 1;
}

int ExternalTextureMorph(const char* parameterText, float t) {
  const vael::HeldFloatingPoint held;
  ChangeSharedSet(
      [&](vael::ShaderParameters& set) { vael::MorphParameters(set, parameterText, t); });
  return 1;
}

// Called once per sample: flattened, so that the core's shading is compiled into it (link-time
// optimisation alone leaves it a call). The core's rare exact paths stay out of line. The
// shading sets up its own floating-point state around its arithmetic, not around the
// samplers, which are the renderer's.
[[gnu::flatten]] int ExternalTextureProcedure(std::int32_t, std::int32_t, std::int32_t, float x,
                                              float y, float z, std::int32_t, std::int32_t,
                                              std::int32_t, const std::uint32_t* source,
                                              std::int32_t, float* colour, std::int32_t,
                                              std::uint32_t* destination,
                                              const HostSamplerFunctions* samplers) {
  return vael::ShadeSample(preparedShading, x, y, z, colour, source, destination, *samplers);
}

void ExternalTextureClose() {}

char* SetExternalParameters(char* parameterText, HWND parent, const HostMemoryFunctions* memory) {
  const vael::HeldFloatingPoint held;
  // The dialog writes the set as it goes (a picked colour even when it is then cancelled).
  char* const result =
      vael::EditParameters(shaderParameters, moduleHandle, parameterText, parent, *memory);
  PrepareSharedShading();
  return result;
}

}  // extern "C"
