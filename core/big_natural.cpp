// Schoolbook arithmetic on 32-bit limbs. The callers bound their numbers well below the
// capacity (decimal_conversion.cpp says how), so no operation checks for overflow.
#include "core/big_natural.h"

#include <algorithm>
#include <bit>

namespace vael {

// Splits the value into its low and high 32 bits; Trim then drops zero top limbs, so 0 ends with
// no limbs in use and 5 with one.
BigNatural::BigNatural(std::uint64_t value) {
  limbs_[0] = static_cast<std::uint32_t>(value);
  limbs_[1] = static_cast<std::uint32_t>(value >> 32);
  used_ = 2;
  Trim();
}

BigNatural::BigNatural(const BigNatural& other) : used_(other.used_) {
  std::copy_n(other.limbs_, used_, limbs_);
}

BigNatural& BigNatural::operator=(const BigNatural& other) {
  used_ = other.used_;
  std::copy_n(other.limbs_, used_, limbs_);
  return *this;
}

// Keeps the rule that the highest limb in use is nonzero and that zero uses no limbs; Compare's
// length test and BitLength rely on it.
void BigNatural::Trim() {
  while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
}

void BigNatural::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (int i = 0; i < used_; ++i) {
    // The product plus carry is at most (2^32 - 1)^2 + (2^32 - 1) = 2^64 - 2^32, so it fits 64
    // bits and the next carry stays below 2^32.
    const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
    limbs_[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  // Only one new limb can appear. On zero the loop does nothing and a nonzero addend becomes the
  // only limb.
  if (carry != 0) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  Trim();
}

namespace {

// 10^exponent for exponents below kDigitsPerLimb.
std::uint32_t TenToThe(int exponent) {
  std::uint32_t power = 1;
  for (; exponent > 0; --exponent) power *= 10;
  return power;
}

}  // namespace

void BigNatural::MultiplyByPowerOfTen(int exponent) {
  // Nine digits per step: an exponent of 20 multiplies twice by 10^9, then once by 10^2.
  for (; exponent >= kDigitsPerLimb; exponent -= kDigitsPerLimb) MultiplyAdd(kTenToTheNine, 0);
  MultiplyAdd(TenToThe(exponent), 0);
}

// The floor of a floor is the floor of the whole quotient.
bool BigNatural::DivideByPowerOfTen(int exponent) {
  bool cut = false;
  // DivideBy is written first so that every division still runs once something has been cut.
  for (; exponent >= kDigitsPerLimb; exponent -= kDigitsPerLimb)
    cut = DivideBy(kTenToTheNine) != 0 || cut;
  return DivideBy(TenToThe(exponent)) != 0 || cut;
}

void BigNatural::ShiftLeft(int bits) {
  if (used_ == 0) return;
  const int limbShift = bits / 32;
  const int bitShift = bits % 32;
  // Clears the limb above the top, which the loop ORs into; limbs from used_ on are never assumed
  // to hold zero. Walking down reads each source limb before a lower step overwrites it.
  limbs_[used_ + limbShift] = 0;
  for (int i = used_ - 1; i >= 0; --i) {
    const std::uint64_t moved = std::uint64_t{limbs_[i]} << bitShift;
    limbs_[i + limbShift + 1] |= static_cast<std::uint32_t>(moved >> 32);
    limbs_[i + limbShift] = static_cast<std::uint32_t>(moved);
  }
  for (int i = 0; i < limbShift; ++i) limbs_[i] = 0;
  // Counts the possible spill limb, which Trim drops when it stays zero. A shift of 40 gives
  // limbShift 1 and bitShift 8.
  used_ += limbShift + 1;
  Trim();
}

bool BigNatural::ShiftRight(int bits) {
  const int limbShift = bits / 32;
  const int bitShift = bits % 32;
  if (limbShift >= used_) {
    const bool lost = used_ != 0;
    *this = BigNatural();
    return lost;
  }
  // Bits are lost when the low bitShift bits of the first kept limb are nonzero or any whole
  // dropped limb is.
  bool lost = bitShift != 0 && (limbs_[limbShift] & ((std::uint32_t{1} << bitShift) - 1)) != 0;
  for (int i = 0; i < limbShift; ++i) lost = lost || limbs_[i] != 0;
  for (int i = 0; i + limbShift < used_; ++i) {
    const std::uint32_t high = i + limbShift + 1 < used_ ? limbs_[i + limbShift + 1] : 0;
    // The limb above the top counts as zero, so the highest limb takes in no stale bits.
    const std::uint64_t pair = (std::uint64_t{high} << 32) | limbs_[i + limbShift];
    limbs_[i] = static_cast<std::uint32_t>(pair >> bitShift);
  }
  for (int i = used_ - limbShift; i < used_; ++i) limbs_[i] = 0;
  used_ -= limbShift;
  Trim();
  return lost;
}

void BigNatural::Subtract(const BigNatural& subtrahend) {
  std::int64_t borrow = 0;
  for (int i = 0; i < used_; ++i) {
    const std::int64_t difference =
        std::int64_t{limbs_[i]} - (i < subtrahend.used_ ? subtrahend.limbs_[i] : 0) - borrow;
    borrow = difference < 0 ? 1 : 0;
    // Adding 2^32 after a borrow turns the negative difference back into a limb value.
    limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
  }
  Trim();
}

std::uint32_t BigNatural::DivideBy(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (int i = used_ - 1; i >= 0; --i) {
    // The remainder is below the divisor, so the quotient of this dividend fits one limb.
    const std::uint64_t dividend = (remainder << 32) | limbs_[i];
    limbs_[i] = static_cast<std::uint32_t>(dividend / divisor);
    remainder = dividend % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

int BigNatural::BitLength() const {
  if (used_ == 0) return 0;
  // Two limbs with a top limb of 1 give 32 + 1 = 33.
  return 32 * (used_ - 1) + std::bit_width(limbs_[used_ - 1]);
}

std::uint64_t BigNatural::Low64() const {
  const std::uint64_t low = used_ > 0 ? limbs_[0] : 0;
  const std::uint64_t high = used_ > 1 ? limbs_[1] : 0;
  return (high << 32) | low;
}

int Compare(const BigNatural& a, const BigNatural& b) {
  // After Trim, more limbs in use means a larger number.
  if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
  for (int i = a.used_ - 1; i >= 0; --i)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}

int CompareShifted(const BigNatural& a, const BigNatural& b, int shift) {
  const int limbShift = shift / 32;
  const int bitShift = shift % 32;
  // Limb i of b x 2^shift: the bits of b's limbs i - limbShift and the one below it.
  const auto shiftedLimb = [&](int i) {
    const int j = i - limbShift;
    const std::uint32_t high = j >= 0 && j < b.used_ ? b.limbs_[j] << bitShift : 0;
    // With bitShift 0 no bits carry over, and the guard avoids a shift by 32.
    const std::uint32_t low =
        bitShift != 0 && j >= 1 && j - 1 < b.used_ ? b.limbs_[j - 1] >> (32 - bitShift) : 0;
    return high | low;
  };
  // b x 2^shift can reach limb b.used_ + limbShift; limbs past both numbers compare as zero.
  const int top = std::max(a.used_, b.used_ == 0 ? 0 : b.used_ + limbShift + 1);
  for (int i = top - 1; i >= 0; --i) {
    const std::uint32_t x = i < a.used_ ? a.limbs_[i] : 0;
    const std::uint32_t y = shiftedLimb(i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace vael
