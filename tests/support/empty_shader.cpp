// empty_shader.dll: the six exports of a shader DLL doing nothing, linked like vael.dll (the
// C++ runtime statically) and importing from the same Windows DLLs. What loading and freeing
// it costs a process is what Windows, or Wine, costs for such a library: the yardstick of
// vael.dll's load-and-free test.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>

#include "vael/shader_exports.h"

namespace {

// One function of each Windows DLL that vael.dll imports beyond KERNEL32 and msvcrt (which
// the runtime imports), so that every load binds the same DLLs.
[[gnu::used]] const void* const kSameSystemImports[] = {
    reinterpret_cast<const void*>(&ChooseColorA), reinterpret_cast<const void*>(&CreateSolidBrush),
    reinterpret_cast<const void*>(&MessageBoxA)};

}  // namespace

extern "C" {

BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int ExternalTextureStartup(std::int32_t, std::int32_t, const char*) { return 1; }

int ExternalTextureMorph(const char*, float) { return 1; }

int ExternalTextureProcedure(std::int32_t, std::int32_t, std::int32_t, float, float, float,
                             std::int32_t, std::int32_t, std::int32_t, const std::uint32_t*,
                             std::int32_t, float*, std::int32_t, std::uint32_t*,
                             const HostSamplerFunctions*) {
  return 1;
}

void ExternalTextureClose() {}

char* SetExternalParameters(char* parameterText, HWND, const HostMemoryFunctions*) {
  return parameterText;
}

}  // extern "C"
