// Natural numbers of up to 4096 bits, exact: the arithmetic that converting between decimal
// text and binary floating point needs to round once and correctly.
#pragma once

#include <cstdint>

namespace vael {

class BigNatural {
 public:
  static constexpr int kBits = 4096;
  // The largest power of ten below 2^32, by which decimal digits go in and out nine at a time.
  static constexpr std::uint32_t kTenToTheNine = 1000000000;
  static constexpr int kDigitsPerLimb = 9;

  BigNatural() = default;
  explicit BigNatural(std::uint64_t value);
  // Only the limbs in use are copied.
  BigNatural(const BigNatural& other);
  BigNatural& operator=(const BigNatural& other);

  // this = this * factor + addend.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
  void MultiplyByPowerOfTen(int exponent);
  // Rounds down; returns whether anything was cut off.
  bool DivideByPowerOfTen(int exponent);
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
  friend int CompareShifted(const BigNatural& a, const BigNatural& b, int shift);

 private:
  void Trim();

  // Least significant first. Those from used_ on hold nothing: no operation reads them before
  // writing them, so that neither construction nor a copy touches all 512 bytes, which the
  // sanitizers would check each time. A plain array, whose indexing stays inline in
  // unoptimised (sanitizer) builds too.
  std::uint32_t limbs_[kBits / 32];
  int used_ = 0;
};

// Negative, zero or positive as a is less than, equal to or greater than b.
int Compare(const BigNatural& a, const BigNatural& b);
// The same for a and b x 2^shift (shift >= 0), without forming the product.
int CompareShifted(const BigNatural& a, const BigNatural& b, int shift);

}  // namespace vael
