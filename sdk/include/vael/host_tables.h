// The two tables of renderer functions that cross into the plug-in: the samplers handed to
// every shading call and the allocator for parameter strings. No Windows headers, so that the
// shader core can take its samplers from here and still build on any platform.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function the renderer hands over, and every export, uses the C calling convention.
#if defined(_WIN32)
#define VAEL_CDECL __cdecl
#else
#define VAEL_CDECL
#endif

extern "C" {

// One of the renderer's scalar fields: stores one float through result before it returns;
// its own return value is never looked at.
typedef void(VAEL_CDECL* SampleFunction)(float x, float y, float z, float* result);

// The fifteenth argument of _ExternalTextureProcedure. The plug-in calls sampleB first, then
// sampleA, with the same point, and multiplies the two results.
struct HostSamplerFunctions {
  SampleFunction sampleA;
  SampleFunction sampleB;
};

// The third argument of _SetExternalParameters: the renderer's allocator for parameter
// strings (who owns which string: vael/shader_exports.h).
struct HostMemoryFunctions {
  void*(VAEL_CDECL* allocate)(std::uint32_t byteCount);
  void(VAEL_CDECL* release)(void* parameterText);
};

}  // extern "C"

// The renderer reads only the first two entries of each table, one pointer apart.
static_assert(offsetof(HostSamplerFunctions, sampleA) == 0);
static_assert(offsetof(HostSamplerFunctions, sampleB) == sizeof(void*));
static_assert(offsetof(HostMemoryFunctions, allocate) == 0);
static_assert(offsetof(HostMemoryFunctions, release) == sizeof(void*));
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(HostSamplerFunctions) == 8 && sizeof(HostMemoryFunctions) == 8);
#endif
