// Some renderers run with floating-point traps unmasked. The entry points that show windows
// (message boxes, dialogs, whose message loops the renderer's windows share) run inside a
// HeldFloatingPoint: traps masked, the renderer's rounding and flush settings otherwise kept,
// and its control and status words put back exactly as they were.
#pragma once

#include <xmmintrin.h>

#include <cfenv>

namespace vael {

class HeldFloatingPoint {
 public:
  HeldFloatingPoint() {
    std::feholdexcept(&saved_);
    // MinGW's C library holds only the x87 unit; the SSE unit is held here.
    sseSaved_ = _mm_getcsr();
    _mm_setcsr((sseSaved_ | kSseAllMasks) & ~kSseAllFlags);
  }
  ~HeldFloatingPoint() {
    std::fesetenv(&saved_);
    _mm_setcsr(sseSaved_);
  }
  HeldFloatingPoint(const HeldFloatingPoint&) = delete;
  HeldFloatingPoint& operator=(const HeldFloatingPoint&) = delete;

 private:
  std::fenv_t saved_;
  static constexpr unsigned kSseAllMasks = 0x1F80;
  static constexpr unsigned kSseAllFlags = 0x003F;
  unsigned sseSaved_;
};

}  // namespace vael
