// The settings editor's work for the editing entry point: load the material's string, run the
// dialog, and hand back a new string written into the renderer's own memory.
#pragma once

#include <windows.h>

#include "core/shader_parameters.h"
#include "vael/host_tables.h"

namespace vael {

// Loads text (which may be null) into parameters and runs the settings dialog from module's
// resources over them. Returns text when the dialog was cancelled; otherwise releases text
// and returns the new string that memory allocated, or null (after a message box) when it
// could not allocate.
char* EditParameters(ShaderParameters& parameters, HINSTANCE module, char* text, HWND parent,
                     const HostMemoryFunctions& memory);

}  // namespace vael
