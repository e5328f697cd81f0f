// The six functions that a shader DLL exports to the renderer: their declarations with their
// exact calling conventions and call rules, the pointer types a renderer calls them through,
// and the names under which GetProcAddress finds them. The DLL defines them against these.
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "vael/host_tables.h"

#if !defined(_WIN32) || defined(_WIN64)
#error "The renderer loads 32-bit Windows DLLs only."
#endif

// Call order and threads. The plug-in holds one parameter set per process, shared by every
// material, and takes no locks; it relies on the renderer for what the tags below say:
//   [loader]   Windows calls it, as the library is loaded and unloaded.
//   [writes]   changes the set: must not overlap any other call of the plug-in, on any thread.
//   [shades]   reads the set: may run on many threads at once, but never while a [writes]
//              call runs; it calls the renderer's samplers on its own thread before it returns.
//   [any]      touches nothing: any thread, any time.
// Shading uses the set that the last [writes] call left, whichever material that was for, so
// the renderer starts a material (and morphs it, where it morphs) before shading it.
//
// Strings. The renderer owns every parameter string, each in a block of its own allocator
// (HostMemoryFunctions); the plug-in keeps none beyond a call. Start-up and morph only read the
// string they are given. Editing returns the string the renderer keeps from then on: the one
// it was given (nothing confirmed, or no memory for a new one, after a message box), or a
// new block from memory->allocate, in which case it has passed the one it was given, if any,
// to memory->release.
//
// Floating-point state. The renderer may call in any state in which the inexact exception is
// masked (with it unmasked, its own arithmetic would trap at its first rounding): any rounding
// mode, flush-to-zero, denormals-are-zero, x87 precision, other exceptions unmasked, flags
// set. Every call gives the bits of the default state, hands back both control words exactly
// and every flag that was set (the samplers' own included), adds no flag but inexact, and
// traps on nothing. The samplers run in the renderer's state and return with the control bits
// they were called with (flags they raise are kept). Shading the usual samples neither reads
// nor writes a control register; the rare others, and the settings entry points, compute in
// the plug-in's own state and hand the renderer's back.
//
// A cdecl function with C linkage is named with a leading underscore on 32-bit Windows, and
// the renderer asks for exactly that name: ExternalTextureStartup is exported as
// "_ExternalTextureStartup". DllEntryPoint, a stdcall function, keeps its plain name.
extern "C" {

// [loader] Returns TRUE, so loading never fails.
BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

// [writes] Loads the material's parameter string (which must start with '#') into the set.
int VAEL_CDECL ExternalTextureStartup(std::int32_t unused1, std::int32_t unused2,
                                      const char* parameterText);

// [writes] Moves every value of the set toward the string's: t = 0 gives the string's, 1 keeps
// the set.
int VAEL_CDECL ExternalTextureMorph(const char* parameterText, float t);

// [shades] Shades one point: fifteen 32-bit slots, of which the unnamed ones are passed and
// ignored.
int VAEL_CDECL ExternalTextureProcedure(std::int32_t, std::int32_t, std::int32_t, float x, float y,
                                        float z, std::int32_t, std::int32_t, std::int32_t,
                                        const std::uint32_t* source, std::int32_t, float* colour,
                                        std::int32_t, std::uint32_t* destination,
                                        const HostSamplerFunctions* samplers);

// [any] Ends a use of the texture; changes nothing.
void VAEL_CDECL ExternalTextureClose(void);

// [writes] Lets the user edit the settings in a modal dialog owned by parent, on the calling
// thread; returns the string the renderer keeps from now on.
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
