// Natural numbers of up to 4096 bits, exact: the arithmetic that converting between decimal
// text and binary floating point needs to round once and correctly.
#pragma once

#include <array>
#include <cstdint>

namespace vael {

class BigNatural {
 public:
  static constexpr int kBits = 4096;

  BigNatural() = default;
  explicit BigNatural(std::uint64_t value);

  // this = this * factor + addend.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
  void MultiplyByPowerOfTen(int exponent);
  void ShiftLeft(int bits);
  // Returns whether any of the bits shifted out was a one.
  bool ShiftRight(int bits);
  // subtrahend must not be larger.
  void Subtract(const BigNatural& subtrahend);
  // Returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor);

  // The number of bits up to the highest one; 0 for zero.
  int BitLength() const;
  bool IsZero() const { return used_ == 0; }
  std::uint64_t Low64() const;

  friend int Compare(const BigNatural& a, const BigNatural& b);

 private:
  void Trim();

  // Least significant first; those from used_ on are zero.
  std::array<std::uint32_t, kBits / 32> limbs_{};
  int used_ = 0;
};

// Negative, zero or positive as a is less than, equal to or greater than b.
int Compare(const BigNatural& a, const BigNatural& b);

}  // namespace vael
