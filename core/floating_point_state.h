// The floating-point state the core's arithmetic is written and proven for, and scopes that
// set it up over whatever state a renderer runs in and hand the renderer's back: SSE rounding
// to nearest, no flush-to-zero, no denormals-are-zero, every exception masked.
#pragma once

#include <cstdint>

namespace vael {

// Compilers move arithmetic freely across reads and writes of the control registers, which
// they do not see as touching it. These fix values to a point of the program: arithmetic on
// the first kind's values happens after it, the second kind's values are computed before it.
template <typename Value>
inline void UseAfterThisPoint(Value& value) {
  asm volatile("" : "+x"(value));
}
template <typename Value, typename... More>
inline void UseAfterThisPoint(Value& value, More&... more) {
  UseAfterThisPoint(value);
  UseAfterThisPoint(more...);
}
template <typename Value>
inline void ComputeBeforeThisPoint(const Value& value) {
  asm volatile("" : : "x"(value));
}
template <typename Value, typename... More>
inline void ComputeBeforeThisPoint(const Value& value, const More&... more) {
  ComputeBeforeThisPoint(value);
  ComputeBeforeThisPoint(more...);
}

// For shading's general path, which takes the rare points and samples that the fast path
// (core/fast_shading) leaves, and which is written for the core's own state: the register is
// read on the way in, and where its control bits are not the core's, the core's are loaded
// with the renderer's flags. On the way out the renderer gets its register back as it was on
// the way in, with at most the inexact flag added; it is written only when anything else
// changed. The renderer's own code (the samplers) runs outside such a scope, so the flags it
// raises are in the register that the scope takes over and hands back.
class OwnFloatingPoint {
 public:
  static constexpr std::uint32_t kOwnControl = 0x1F80;  // all masked, nearest, no FTZ or DAZ
  static constexpr std::uint32_t kControlBits = 0xFFC0;
  static constexpr std::uint32_t kInexactFlag = 0x0020;

  OwnFloatingPoint() : renderers_(Read()) {
    if ((renderers_ & kControlBits) != kOwnControl)
      Write((renderers_ & ~kControlBits) | kOwnControl);
  }
  ~OwnFloatingPoint() {
    const std::uint32_t now = Read();
    if (((now ^ renderers_) & ~kInexactFlag) != 0) Write(renderers_ | (now & kInexactFlag));
  }
  OwnFloatingPoint(const OwnFloatingPoint&) = delete;
  OwnFloatingPoint& operator=(const OwnFloatingPoint&) = delete;

 private:
  // The memory clobbers keep the scope's loads and stores inside it; the value barriers above
  // do the same for arithmetic on values held in registers.
  static std::uint32_t Read() {
    std::uint32_t csr;
    asm volatile("stmxcsr %0" : "=m"(csr) : : "memory");
    return csr;
  }
  static void Write(std::uint32_t csr) { asm volatile("ldmxcsr %0" : : "m"(csr) : "memory"); }

  std::uint32_t renderers_;  // the renderer's register as the core's code took it over
};

// For reading, writing, morphing and preparing settings, where the C++ library's number
// conversions run: on 32-bit x86 they compute on the x87 unit, whose precision and rounding
// the renderer sets too. Both units get the core's state (the x87 one with a double's 53-bit
// precision) and are handed back exactly as they were, flags included. Full compiler barriers
// keep the scope's arithmetic and stores inside it, at a cost of some hundred cycles.
class OwnFloatingPointForSettings {
 public:
  OwnFloatingPointForSettings() {
    // fnstenv also masks every x87 exception.
    asm volatile("fnstenv %0\n\tfldcw %1" : "=m"(x87Entry_) : "m"(kOwnX87Control) : "memory");
    asm volatile("stmxcsr %0" : "=m"(sseEntry_) : : "memory");
    const std::uint32_t own =
        (sseEntry_ & ~OwnFloatingPoint::kControlBits) | OwnFloatingPoint::kOwnControl;
    asm volatile("ldmxcsr %0" : : "m"(own) : "memory");
  }
  ~OwnFloatingPointForSettings() {
    asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(x87Entry_), "m"(sseEntry_) : "memory");
  }
  OwnFloatingPointForSettings(const OwnFloatingPointForSettings&) = delete;
  OwnFloatingPointForSettings& operator=(const OwnFloatingPointForSettings&) = delete;

 private:
  static constexpr std::uint16_t kOwnX87Control = 0x027F;  // all masked, nearest, 53 bits
  struct X87Environment {
    std::uint32_t words[7];
  };
  X87Environment x87Entry_;
  std::uint32_t sseEntry_;
};

}  // namespace vael
