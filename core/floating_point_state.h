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

// For the shading of one sample, where cost counts: reading the control register waits for
// every SSE operation in flight, so it is read once on the way in and once on the way out. In
// the usual state (the control bits already ours) it is written only when a flag other than
// inexact was raised during the call: then the renderer gets its register back as it was
// before the call, with at most the inexact flag added. In any other state the core switches
// to its own, and the renderer's code that the call runs (the samplers) runs in the
// renderer's state and keeps the flags it raises. Every exception is masked inside.
class OwnFloatingPoint {
 public:
  static constexpr std::uint32_t kOwnControl = 0x1F80;  // all masked, nearest, no FTZ or DAZ
  static constexpr std::uint32_t kControlBits = 0xFFC0;
  static constexpr std::uint32_t kInexactFlag = 0x0020;

  OwnFloatingPoint() { TakeOver(); }
  ~OwnFloatingPoint() { HandBack(); }
  OwnFloatingPoint(const OwnFloatingPoint&) = delete;
  OwnFloatingPoint& operator=(const OwnFloatingPoint&) = delete;

  template <typename RendererCode>
  void CallRenderer(const RendererCode& code) {
    if (!switched_) [[likely]] {
      code();
      return;
    }
    HandBack();
    code();
    TakeOver();
  }

 private:
  static std::uint32_t Read() {
    std::uint32_t csr;
    asm volatile("stmxcsr %0" : "=m"(csr));
    return csr;
  }
  static void Write(std::uint32_t csr) { asm volatile("ldmxcsr %0" : : "m"(csr)); }

  void TakeOver() {
    renderers_ = Read();
    switched_ = (renderers_ & kControlBits) != kOwnControl;
    if (switched_) [[unlikely]]
      Write((renderers_ & ~kControlBits) | kOwnControl);
  }
  void HandBack() const {
    const std::uint32_t now = Read();
    if (((now ^ renderers_) & ~kInexactFlag) != 0) [[unlikely]]
      Write(renderers_ | (now & kInexactFlag));
  }

  std::uint32_t renderers_;  // the renderer's register as the core's code took it over
  bool switched_;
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
