// The six exports through which the renderer drives the plug-in, defined against their
// declarations in the renderer interface. Each is a few lines over the shader core or the
// settings editor; the renderer's floating-point state is held around code that is not quiet.
#include "sdk/shader_exports.h"

#include "core/shade_sample.h"
#include "core/shader_parameters.h"
#include "plugin/held_floating_point.h"
#include "ui/parameter_editing.h"

namespace vael {
namespace {

// One parameter set per process, shared by every material: the renderer loads a material's
// string into it before shading that material.
ShaderParameters shaderParameters;

// This library, where the dialog finds its template and picture.
HINSTANCE moduleHandle = nullptr;

}  // namespace
}  // namespace vael

using vael::moduleHandle;
using vael::shaderParameters;

extern "C" {

BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH && module != nullptr) moduleHandle = module;
  return TRUE;
}

// The C runtime's start-up code calls DllMain once it has initialised itself.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(module, reason, reserved);
}

int ExternalTextureStartup(std::int32_t, std::int32_t, const char* parameterText) {
  const vael::HeldFloatingPoint held;
  if (parameterText == nullptr || parameterText[0] != vael::kParameterLead)
    MessageBoxA(GetFocus(), "External texture: Startup", "Parameter list missing", MB_SYSTEMMODAL);
  else
    vael::LoadParameters(shaderParameters, parameterText);
  return 1;
}

int ExternalTextureMorph(const char* parameterText, float t) {
  const vael::HeldFloatingPoint held;
  vael::MorphParameters(shaderParameters, parameterText, t);
  return 1;
}

int ExternalTextureProcedure(std::int32_t, std::int32_t, std::int32_t, float x, float y, float z,
                             std::int32_t, std::int32_t, std::int32_t, const std::uint32_t* source,
                             std::int32_t, float* colour, std::int32_t, std::uint32_t* destination,
                             const HostSamplerFunctions* samplers) {
  return vael::ShadeSample(shaderParameters, x, y, z, colour, source, destination, *samplers);
}

void ExternalTextureClose() {}

char* SetExternalParameters(char* parameterText, HWND parent, const HostMemoryFunctions* memory) {
  const vael::HeldFloatingPoint held;
  return vael::EditParameters(shaderParameters, moduleHandle, parameterText, parent, *memory);
}

}  // extern "C"
