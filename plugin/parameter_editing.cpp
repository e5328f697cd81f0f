// Editing a material's settings: load, dialog, format, allocate, copy, release. The number work
// runs in the core's own floating-point state, the dialog's message loop in the renderer's.
#include "plugin/parameter_editing.h"

#include <array>
#include <cstring>

#include "core/floating_point_state.h"
#include "ui/settings_dialog.h"

namespace vael {

namespace {

// A dialog that could not be created (-1) confirms nothing, so it keeps the old string.
bool Confirmed(INT_PTR dialogResult) { return dialogResult != 0 && dialogResult != -1; }

}  // namespace

char* EditParameters(ShaderParameters& parameters, HINSTANCE module, char* text, HWND parent,
                     const HostMemoryFunctions& memory) {
  {
    const OwnFloatingPointForSettings own;
    LoadParameters(parameters, text);
  }
  if (!Confirmed(RunSettingsDialog(parameters, module, parent))) return text;

  std::array<char, kParameterTextCapacity> written;
  std::size_t length;
  {
    const OwnFloatingPointForSettings own;
    length = FormatParameters(parameters, written);
  }
  void* block = memory.allocate(static_cast<std::uint32_t>(length + 1));
  // The old string is released only once the new one exists, so a renderer out of
  // memory keeps the material's settings.
  if (block == nullptr) {
    MessageBoxA(GetFocus(), "External shader: Out of memory", "Error", MB_TASKMODAL | MB_ICONERROR);
    return text;
  }
  std::memcpy(block, written.data(), length + 1);
  if (text != nullptr) memory.release(text);
  return static_cast<char*>(block);
}

}  // namespace vael
