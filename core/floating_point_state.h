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

// For the shading of one sample, where cost counts. In the usual state (the control bits
// already ours) it reads the control register on the way in and out and compares; it writes
// it only when the control bits differ or a flag other than inexact was raised inside, and
// then hands back the renderer's register with at most the inexact flag added. Every
// exception is masked inside, so nothing traps, and no flag but inexact leaks out.
class OwnFloatingPoint {
 public:
  static constexpr std::uint32_t kOwnControl = 0x1F80;  // all masked, nearest, no FTZ or DAZ
  static constexpr std::uint32_t kControlBits = 0xFFC0;
  static constexpr std::uint32_t kInexactFlag = 0x0020;

  OwnFloatingPoint() : entry_(Read()) {
    if ((entry_ & kControlBits) != kOwnControl) [[unlikely]]
      Write((entry_ & ~kControlBits) | kOwnControl);
  }
  ~OwnFloatingPoint() {
    const std::uint32_t now = Read();
    if (((now ^ entry_) & ~kInexactFlag) != 0) [[unlikely]]
      Write(entry_ | (now & kInexactFlag));
  }
  OwnFloatingPoint(const OwnFloatingPoint&) = delete;
  OwnFloatingPoint& operator=(const OwnFloatingPoint&) = delete;

 private:
  static std::uint32_t Read() {
    std::uint32_t csr;
    asm volatile("stmxcsr %0" : "=m"(csr));
    return csr;
  }
  static void Write(std::uint32_t csr) { asm volatile("ldmxcsr %0" : : "m"(csr)); }

  const std::uint32_t entry_;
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
