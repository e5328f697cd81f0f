// Samplers whose values the caller chooses: both give whatever was last set, whatever the
// point, so that a test decides the coverage of the next shaded sample (a x b).
#pragma once

#include "vael/host_tables.h"

inline float chosenSampleA = 0;
inline float chosenSampleB = 1;

inline void VAEL_CDECL ChosenSampleA(float, float, float, float* result) {
  *result = chosenSampleA;
}
inline void VAEL_CDECL ChosenSampleB(float, float, float, float* result) {
  *result = chosenSampleB;
}

inline constexpr HostSamplerFunctions kChosenSamplers = {ChosenSampleA, ChosenSampleB};
