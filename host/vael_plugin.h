// What the stand-in renderer knows of this one plug-in beyond the interface that every shader
// DLL shares (vael/shader_exports.h): its file name, the string a new material starts with,
// and how its settings turn an object point into the point it samples.
#pragma once

namespace vael_host {

// The DLL that vael-host loads from its own folder unless told otherwise.
inline constexpr char kLibraryFileName[] = "vael.dll";

// What a new material starts with: the default settings, as the plug-in writes them.
inline constexpr char kDefaultParameters[] = "# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00";

// The parameter string's threshold and sharpness, counted from 0 among its numbers.
inline constexpr int kThresholdPosition = 3;
inline constexpr int kSharpnessPosition = 4;

// The plug-in samples an object point at its coordinates divided by this unit times the axis
// scale: at scale 1, one object unit spans five units of the renderer's fields.
inline constexpr double kPatternUnit = 0.2;

}  // namespace vael_host
