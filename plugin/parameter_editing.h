// The editing entry point's work: the renderer's string loaded into the parameter set, the
// settings dialog run over the set, and the edited set handed back as a new string in the
// renderer's own memory (who owns which string: vael/shader_exports.h).
#pragma once

#include <windows.h>

#include "core/shader_parameters.h"
#include "vael/host_tables.h"

namespace vael {

// Loads text (which may be null) into parameters and runs the settings dialog from module's
// resources over them. Returns text as it came when the dialog confirmed nothing. Otherwise
// writes the set into a new block from memory.allocate, then releases text (if not null) and
// returns the block; when the renderer has no memory for it, shows the "Out of memory" box and
// returns text, neither released nor changed, so the material keeps its settings.
char* EditParameters(ShaderParameters& parameters, HINSTANCE module, char* text, HWND parent,
                     const HostMemoryFunctions& memory);

}  // namespace vael
