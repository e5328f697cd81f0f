// Decimal to binary: the decimal's significant digits D and exponent q (value D x 10^q) as
// big naturals, the binary exponent of the leading bit, then the bits down to one below the
// last place kept, with a flag for anything nonzero further down: enough to round to nearest,
// ties to even. Binary to decimal: a float's exact value written out in decimal digits, then
// cut and rounded.
#include "core/decimal_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "core/big_natural.h"

namespace vael {

namespace {

template <typename Real>
struct Format;

template <>
struct Format<float> {
  using Bits = std::uint32_t;
  static constexpr int kPrecision = 24;  // significand bits, the leading one included
  static constexpr int kExponentBias = 127;
  static constexpr int kLowestUlpExponent = -149;  // the smallest subnormal is 2^-149
  // From 10^39 up every number rounds to infinity, below 10^-46 every one to zero.
  static constexpr long long kInfiniteMagnitude = 40;
  static constexpr long long kZeroMagnitude = -46;
};

template <>
struct Format<double> {
  using Bits = std::uint64_t;
  static constexpr int kPrecision = 53;
  static constexpr int kExponentBias = 1023;
  static constexpr int kLowestUlpExponent = -1074;
  static constexpr long long kInfiniteMagnitude = 310;
  static constexpr long long kZeroMagnitude = -324;
};

// A double needs at most 767 significant digits to decide its rounding: a midpoint between
// two doubles has no more. Digits beyond the first 800 are therefore only told apart by being
// all zero or not, and a 1 after the 800th stands for "not". With the bounds above on the
// magnitude this keeps every number below 3,800 bits.
constexpr int kKeptDigits = 800;

struct Significand {
  BigNatural digits;          // D
  long long exponent = 0;     // q
  long long magnitude = 0;    // D x 10^q lies in [10^(magnitude - 1), 10^magnitude)
};

Significand ReadSignificand(const DecimalNumber& number) {
  Significand read;
  long long kept = 0;
  long long pendingZeros = 0;  // zeros after the last nonzero digit kept
  long long digitsFromLeading = 0;
  bool droppedNonzero = false;
  auto visit = [&](char character) {
    const std::uint32_t digit = static_cast<std::uint32_t>(character - '0');
    if (digitsFromLeading == 0 && digit == 0) return;
    ++digitsFromLeading;
    if (kept + pendingZeros >= kKeptDigits) {
      droppedNonzero = droppedNonzero || digit != 0;
    } else if (digit == 0) {
      ++pendingZeros;
    } else {
      for (; pendingZeros > 0; --pendingZeros, ++kept) read.digits.MultiplyAdd(10, 0);
      read.digits.MultiplyAdd(10, digit);
      ++kept;
    }
  };
  for (char character : number.integerDigits) visit(character);
  for (char character : number.fractionDigits) visit(character);
  if (droppedNonzero) {
    for (; pendingZeros > 0; --pendingZeros, ++kept) read.digits.MultiplyAdd(10, 0);
    read.digits.MultiplyAdd(10, 1);
    ++kept;
  }
  read.magnitude = digitsFromLeading - static_cast<long long>(number.fractionDigits.size()) +
                   number.exponent;
  read.exponent = read.magnitude - kept;
  return read;
}

// x / 2 rounded to nearest, ties to even, where x holds one bit below the last one kept and
// sticky says whether anything below that bit was nonzero.
std::uint64_t HalvedToNearestEven(std::uint64_t x, bool sticky) {
  const std::uint64_t kept = x >> 1;
  return kept + ((x & 1) != 0 && (sticky || (kept & 1) != 0) ? 1 : 0);
}

// numerator / denominator, known to be below 2^bits; leaves the remainder in numerator.
std::uint64_t ShortQuotient(BigNatural& numerator, BigNatural denominator, int bits) {
  denominator.ShiftLeft(bits - 1);
  std::uint64_t quotient = 0;
  for (int bit = bits - 1; bit >= 0; --bit) {
    quotient <<= 1;
    if (Compare(numerator, denominator) >= 0) {
      numerator.Subtract(denominator);
      quotient |= 1;
    }
    denominator.ShiftRight(1);
  }
  return quotient;
}

template <typename Real>
Real Signed(Real magnitude, bool negative) {
  return negative ? -magnitude : magnitude;
}

// significand x 2^ulpExponent, where significand < 2^precision and ulpExponent is at least the
// lowest; below 2^(precision - 1) only for subnormals, whose ulpExponent is the lowest.
template <typename Real>
Real Assembled(std::uint64_t significand, int ulpExponent) {
  using F = Format<Real>;
  using Bits = typename F::Bits;
  constexpr int kFractionBits = F::kPrecision - 1;
  constexpr std::uint64_t kHidden = std::uint64_t{1} << kFractionBits;
  if (significand < kHidden) return std::bit_cast<Real>(static_cast<Bits>(significand));
  const int biased = ulpExponent + kFractionBits + F::kExponentBias;
  if (biased >= 2 * F::kExponentBias + 1) return std::numeric_limits<Real>::infinity();
  return std::bit_cast<Real>(static_cast<Bits>((static_cast<std::uint64_t>(biased) << kFractionBits) |
                                               (significand - kHidden)));
}

// The exponent of the leading bit of numerator / denominator (both nonzero).
int LeadingBitExponent(const BigNatural& numerator, const BigNatural& denominator) {
  const int estimate = numerator.BitLength() - denominator.BitLength();
  BigNatural scaledNumerator = numerator;
  BigNatural scaledDenominator = denominator;
  if (estimate >= 0)
    scaledDenominator.ShiftLeft(estimate);
  else
    scaledNumerator.ShiftLeft(-estimate);
  return Compare(scaledNumerator, scaledDenominator) >= 0 ? estimate : estimate - 1;
}

// The decimal digits of n, the most significant first ("0" for zero); returns how many.
int DecimalDigits(BigNatural n, char* digits) {
  char reversed[128];
  int count = 0;
  do {
    std::uint32_t chunk = n.DivideBy(1000000000);
    for (int i = 0; i < 9; ++i, chunk /= 10) reversed[count++] = static_cast<char>('0' + chunk % 10);
  } while (!n.IsZero());
  while (count > 1 && reversed[count - 1] == '0') --count;
  std::reverse_copy(reversed, reversed + count, digits);
  return count;
}

struct FloatParts {
  bool negative;
  std::uint32_t significand;  // the hidden bit included
  int ulpExponent;            // value = significand x 2^ulpExponent
};

FloatParts PartsOf(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  return {bits >> 31 != 0, biased == 0 ? fraction : fraction | 0x800000,
          (biased == 0 ? 1 : biased) - 150};
}

// A decimal of a few digits: digits x 10^(leading - count + 1). Nine digits tell every two
// floats apart, so the shortest form of one never needs more.
struct ShortDecimal {
  char digits[9];
  int count;
  int leading;  // the exponent of the first digit
};

bool ReadsBackAs(const ShortDecimal& decimal, float magnitude) {
  const DecimalNumber number{false, std::string_view(decimal.digits, decimal.count), {},
                             decimal.leading - decimal.count + 1};
  return RoundedDecimal<float>(number) == magnitude;
}

// The next decimal of as many digits up; 99 becomes 10 with the leading exponent one higher.
ShortDecimal RoundedUp(ShortDecimal decimal) {
  int i = decimal.count - 1;
  for (; i >= 0 && decimal.digits[i] == '9'; --i) decimal.digits[i] = '0';
  if (i >= 0) {
    ++decimal.digits[i];
  } else {
    decimal.digits[0] = '1';
    ++decimal.leading;
  }
  return decimal;
}

// Compares the digits (a fraction 0.ddd...) with one half.
int CompareWithHalf(const char* digits, int count) {
  if (digits[0] != '5') return digits[0] < '5' ? -1 : 1;
  return std::any_of(digits + 1, digits + count, [](char digit) { return digit != '0'; }) ? 1 : 0;
}

char* WriteExponent(char* out, int exponent) {
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int size = exponent < 0 ? -exponent : exponent;
  *out++ = static_cast<char>('0' + size / 10);
  *out++ = static_cast<char>('0' + size % 10);
  return out;
}

}  // namespace

template <typename Real>
Real RoundedDecimal(const DecimalNumber& number) {
  using F = Format<Real>;
  const Significand read = ReadSignificand(number);
  if (read.digits.IsZero() || read.magnitude <= F::kZeroMagnitude)
    return Signed<Real>(0, number.negative);
  if (read.magnitude >= F::kInfiniteMagnitude)
    return Signed(std::numeric_limits<Real>::infinity(), number.negative);

  // value = numerator / denominator, one of them a power of ten.
  BigNatural numerator = read.digits;
  BigNatural denominator(1);
  if (read.exponent >= 0)
    numerator.MultiplyByPowerOfTen(static_cast<int>(read.exponent));
  else
    denominator.MultiplyByPowerOfTen(static_cast<int>(-read.exponent));
  const int ulpExponent = std::max(LeadingBitExponent(numerator, denominator) - F::kPrecision + 1,
                                   F::kLowestUlpExponent);

  // value / 2^(ulpExponent - 1), below 2^(precision + 1).
  const int shift = 1 - ulpExponent;
  if (shift >= 0)
    numerator.ShiftLeft(shift);
  else
    denominator.ShiftLeft(-shift);
  const std::uint64_t withRoundBit = ShortQuotient(numerator, denominator, F::kPrecision + 1);
  std::uint64_t significand = HalvedToNearestEven(withRoundBit, !numerator.IsZero());
  int exponent = ulpExponent;
  if (significand == std::uint64_t{1} << F::kPrecision) {
    significand >>= 1;
    ++exponent;
  }
  return Signed(Assembled<Real>(significand, exponent), number.negative);
}

template float RoundedDecimal<float>(const DecimalNumber&);
template double RoundedDecimal<double>(const DecimalNumber&);

char* WriteHundredths(char* first, float value) {
  const FloatParts parts = PartsOf(value);
  char* out = first;
  if (parts.negative) *out++ = '-';
  const std::uint64_t scaled = std::uint64_t{parts.significand} * 100;
  BigNatural hundredths;
  if (parts.ulpExponent >= 0) {
    hundredths = BigNatural(scaled);
    hundredths.ShiftLeft(parts.ulpExponent);
  } else {
    // scaled < 2^31: from a shift of 33 on, everything is below a half.
    const int shift = std::min(-parts.ulpExponent, 33);
    const bool sticky = (scaled & ((std::uint64_t{1} << (shift - 1)) - 1)) != 0;
    hundredths = BigNatural(HalvedToNearestEven(scaled >> (shift - 1), sticky));
  }
  const std::uint32_t cents = hundredths.DivideBy(100);
  out += DecimalDigits(hundredths, out);
  *out++ = '.';
  *out++ = static_cast<char>('0' + cents / 10);
  *out++ = static_cast<char>('0' + cents % 10);
  return out;
}

char* WriteShortestExponentForm(char* first, float value) {
  const FloatParts parts = PartsOf(value);
  char* out = first;
  if (parts.negative) *out++ = '-';
  if (parts.significand == 0) {
    *out++ = '0';
    return WriteExponent(out, 0);
  }

  // The exact value, exact digits x 10^-k: a float is significand x 2^e, and for negative e
  // that is significand x 5^-e x 10^e.
  BigNatural scaled(parts.significand);
  int tenExponent = 0;
  if (parts.ulpExponent >= 0) {
    scaled.ShiftLeft(parts.ulpExponent);
  } else {
    for (int i = 0; i < -parts.ulpExponent; ++i) scaled.MultiplyAdd(5, 0);
    tenExponent = parts.ulpExponent;
  }
  char exact[120];
  const int exactCount = DecimalDigits(scaled, exact);
  const int leading = exactCount - 1 + tenExponent;

  const float magnitude = parts.negative ? -value : value;
  ShortDecimal chosen{};
  for (int count = 1;; ++count) {
    ShortDecimal down{};
    std::copy_n(exact, std::min(count, exactCount), down.digits);
    std::fill(down.digits + std::min(count, exactCount), down.digits + count, '0');
    down.count = count;
    down.leading = leading;
    if (count >= exactCount ||
        std::all_of(exact + count, exact + exactCount, [](char digit) { return digit == '0'; })) {
      chosen = down;
      break;
    }
    const ShortDecimal up = RoundedUp(down);
    const bool downReadsBack = ReadsBackAs(down, magnitude);
    const bool upReadsBack = ReadsBackAs(up, magnitude);
    if (!downReadsBack && !upReadsBack) continue;
    const int rest = CompareWithHalf(exact + count, exactCount - count);
    const bool downIsNearer =
        rest < 0 || (rest == 0 && (down.digits[count - 1] - '0') % 2 == 0);
    chosen = downReadsBack && (!upReadsBack || downIsNearer) ? down : up;
    break;
  }

  while (chosen.count > 1 && chosen.digits[chosen.count - 1] == '0') --chosen.count;
  *out++ = chosen.digits[0];
  if (chosen.count > 1) {
    *out++ = '.';
    out = std::copy(chosen.digits + 1, chosen.digits + chosen.count, out);
  }
  return WriteExponent(out, chosen.leading);
}

}  // namespace vael
