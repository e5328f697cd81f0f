// The six functions that a shader DLL exports to the renderer: their declarations with their
// exact calling conventions, the pointer types a renderer calls them through, and the names
// under which GetProcAddress finds them. The DLL defines them against these declarations.
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "vael/host_tables.h"

#if !defined(_WIN32) || defined(_WIN64)
#error "The renderer loads 32-bit Windows DLLs only."
#endif

// A cdecl function with C linkage is named with a leading underscore on 32-bit Windows, and
// the renderer asks for exactly that name: ExternalTextureStartup is exported as
// "_ExternalTextureStartup". DllEntryPoint, a stdcall function, keeps its plain name.
extern "C" {

// Called by Windows as the library is loaded and unloaded; returns TRUE, so loading never fails.
BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

// Loads the material's parameter string (which must start with '#') into the shared set.
int VAEL_CDECL ExternalTextureStartup(std::int32_t unused1, std::int32_t unused2,
                                      const char* parameterText);

// Moves every value of the set toward the string's: t = 0 gives the string's, 1 keeps the set.
int VAEL_CDECL ExternalTextureMorph(const char* parameterText, float t);

// Shades one point: fifteen 32-bit slots, of which the unnamed ones are passed and ignored.
int VAEL_CDECL ExternalTextureProcedure(std::int32_t, std::int32_t, std::int32_t, float x, float y,
                                        float z, std::int32_t, std::int32_t, std::int32_t,
                                        const std::uint32_t* source, std::int32_t, float* colour,
                                        std::int32_t, std::uint32_t* destination,
                                        const HostSamplerFunctions* samplers);

// Ends a use of the texture; changes nothing.
void VAEL_CDECL ExternalTextureClose(void);

// Lets the user edit the settings; returns the string the renderer keeps from now on.
char* VAEL_CDECL SetExternalParameters(char* parameterText, HWND parent,
                                       const HostMemoryFunctions* memory);

}  // extern "C"

// The pointer types a renderer holds after GetProcAddress, taken from the declarations above.
using DllEntryPointFunction = decltype(&DllEntryPoint);
using ExternalTextureStartupFunction = decltype(&ExternalTextureStartup);
using ExternalTextureMorphFunction = decltype(&ExternalTextureMorph);
using ExternalTextureProcedureFunction = decltype(&ExternalTextureProcedure);
using ExternalTextureCloseFunction = decltype(&ExternalTextureClose);
using SetExternalParametersFunction = decltype(&SetExternalParameters);

// The exported names, as the renderer asks for them.
inline constexpr char kDllEntryPointName[] = "DllEntryPoint";
inline constexpr char kExternalTextureStartupName[] = "_ExternalTextureStartup";
inline constexpr char kExternalTextureMorphName[] = "_ExternalTextureMorph";
inline constexpr char kExternalTextureProcedureName[] = "_ExternalTextureProcedure";
inline constexpr char kExternalTextureCloseName[] = "_ExternalTextureClose";
inline constexpr char kSetExternalParametersName[] = "_SetExternalParameters";

// Every name a shader DLL exports, in alphabetical order.
inline constexpr const char* kShaderExportNames[] = {
    kDllEntryPointName,          kExternalTextureCloseName,
    kExternalTextureMorphName,   kExternalTextureProcedureName,
    kExternalTextureStartupName, kSetExternalParametersName};

// The renderer passes every argument in one 32-bit stack slot.
namespace shader_exports_detail {
template <typename Function>
struct Slots;
template <typename Result, typename... Arguments>
struct Slots<Result(Arguments...)> {
  static constexpr std::size_t count = sizeof...(Arguments);
  static constexpr bool allWords = ((sizeof(Arguments) == 4) && ...);
};
}  // namespace shader_exports_detail

static_assert(shader_exports_detail::Slots<decltype(ExternalTextureStartup)>::count == 3 &&
              shader_exports_detail::Slots<decltype(ExternalTextureStartup)>::allWords);
static_assert(shader_exports_detail::Slots<decltype(ExternalTextureMorph)>::count == 2 &&
              shader_exports_detail::Slots<decltype(ExternalTextureMorph)>::allWords);
static_assert(shader_exports_detail::Slots<decltype(ExternalTextureProcedure)>::count == 15 &&
              shader_exports_detail::Slots<decltype(ExternalTextureProcedure)>::allWords);
static_assert(shader_exports_detail::Slots<decltype(SetExternalParameters)>::count == 3 &&
              shader_exports_detail::Slots<decltype(SetExternalParameters)>::allWords);
static_assert(sizeof(DllEntryPointFunction) == 4 && sizeof(HINSTANCE) == 4 && sizeof(DWORD) == 4 &&
              sizeof(LPVOID) == 4);
// DllEntryPoint removes its own arguments; everything else leaves them to the caller.
static_assert(!std::is_same_v<DllEntryPointFunction, BOOL(VAEL_CDECL*)(HINSTANCE, DWORD, LPVOID)>);
