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
  BigNatural digits;        // D
  long long exponent = 0;   // q
  long long magnitude = 0;  // D x 10^q lies in [10^(magnitude - 1), 10^magnitude)
};

Significand ReadSignificand(const DecimalNumber& number) {
  Significand read;
  // Digits go into the big number nine at a time: one pass over it for each nine.
  std::uint32_t chunk = 0;
  std::uint32_t chunkScale = 1;
  const auto push = [&](std::uint32_t digit) {
    chunk = chunk * 10 + digit;
    chunkScale *= 10;
    if (chunkScale == BigNatural::kTenToTheNine) {
      read.digits.MultiplyAdd(chunkScale, chunk);
      chunk = 0;
      chunkScale = 1;
    }
  };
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
      for (; pendingZeros > 0; --pendingZeros, ++kept) push(0);
      push(digit);
      ++kept;
    }
  };
  for (char character : number.integerDigits) visit(character);
  for (char character : number.fractionDigits) visit(character);
  if (droppedNonzero) {
    for (; pendingZeros > 0; --pendingZeros, ++kept) push(0);
    push(1);
    ++kept;
  }
  read.digits.MultiplyAdd(chunkScale, chunk);
  read.magnitude =
      digitsFromLeading - static_cast<long long>(number.fractionDigits.size()) + number.exponent;
  read.exponent = read.magnitude - kept;
  return read;
}

// x / 2 rounded to nearest, ties to even, where x holds one bit below the last one kept and
// sticky says whether anything below that bit was nonzero.
std::uint64_t HalvedToNearestEven(std::uint64_t x, bool sticky) {
  const std::uint64_t kept = x >> 1;
  return kept + ((x & 1) != 0 && (sticky || (kept & 1) != 0) ? 1 : 0);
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
  return std::bit_cast<Real>(static_cast<Bits>(
      (static_cast<std::uint64_t>(biased) << kFractionBits) | (significand - kHidden)));
}

// The exponent of the leading bit of numerator / denominator (both nonzero).
int LeadingBitExponent(const BigNatural& numerator, const BigNatural& denominator) {
  const int estimate = numerator.BitLength() - denominator.BitLength();
  const int comparison = estimate >= 0 ? CompareShifted(numerator, denominator, estimate)
                                       : -CompareShifted(denominator, numerator, -estimate);
  return comparison >= 0 ? estimate : estimate - 1;
}

// The decimal digits of n, the most significant first ("0" for zero); returns how many.
int DecimalDigits(BigNatural n, char* digits) {
  char reversed[128];
  int count = 0;
  do {
    std::uint32_t chunk = n.DivideBy(BigNatural::kTenToTheNine);
    for (int i = 0; i < BigNatural::kDigitsPerLimb; ++i, chunk /= 10)
      reversed[count++] = static_cast<char>('0' + chunk % 10);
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
  const DecimalNumber number{false,
                             std::string_view(decimal.digits, decimal.count),
                             {},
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
  Significand read = ReadSignificand(number);
  if (read.digits.IsZero() || read.magnitude <= F::kZeroMagnitude)
    return Signed<Real>(0, number.negative);
  if (read.magnitude >= F::kInfiniteMagnitude)
    return Signed(std::numeric_limits<Real>::infinity(), number.negative);

  // value = D x 10^q. Times 2^(1 - ulpExponent) and rounded down, it holds the bits kept and
  // one below them (below 2^(precision + 1)); sticky says whether anything was cut off.
  BigNatural& scaled = read.digits;
  int leadingBit;
  if (read.exponent >= 0) {
    scaled.MultiplyByPowerOfTen(static_cast<int>(read.exponent));
    leadingBit = scaled.BitLength() - 1;
  } else {
    BigNatural power(1);
    power.MultiplyByPowerOfTen(static_cast<int>(-read.exponent));
    leadingBit = LeadingBitExponent(scaled, power);
  }
  const int ulpExponent = std::max(leadingBit - F::kPrecision + 1, F::kLowestUlpExponent);
  const int shift = 1 - ulpExponent;
  if (shift > 0) scaled.ShiftLeft(shift);
  bool sticky = read.exponent < 0 && scaled.DivideByPowerOfTen(static_cast<int>(-read.exponent));
  if (shift < 0) sticky = scaled.ShiftRight(-shift) || sticky;
  const std::uint64_t withRoundBit = scaled.Low64();
  std::uint64_t significand = HalvedToNearestEven(withRoundBit, sticky);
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
    // 5^13 is the largest power of five below 2^32.
    constexpr std::uint32_t kFiveToTheThirteen = 1220703125;
    int fives = -parts.ulpExponent;
    for (; fives >= 13; fives -= 13) scaled.MultiplyAdd(kFiveToTheThirteen, 0);
    for (; fives > 0; --fives) scaled.MultiplyAdd(5, 0);
    tenExponent = parts.ulpExponent;
  }
  char exact[120];
  const int exactCount = DecimalDigits(scaled, exact);
  const int leading = exactCount - 1 + tenExponent;

  const float magnitude = parts.negative ? -value : value;
  // The exact digits cut to count digits, and whether nothing but zeros was cut.
  const auto truncated = [&](int count) {
    ShortDecimal down{};
    std::copy_n(exact, std::min(count, exactCount), down.digits);
    std::fill(down.digits + std::min(count, exactCount), down.digits + count, '0');
    down.count = count;
    down.leading = leading;
    return down;
  };
  const auto exactWithin = [&](int count) {
    return count >= exactCount ||
           std::all_of(exact + count, exact + exactCount, [](char digit) { return digit == '0'; });
  };
  // Whether a decimal of count digits reads back: the value cut there or rounded up there, as
  // any such decimal between them and the value would. If one of count digits does, one of
  // count + 1 does too, so the fewest are found by halving [1, 9] (nine always do).
  const auto fits = [&](int count) {
    if (exactWithin(count)) return true;
    const ShortDecimal down = truncated(count);
    return ReadsBackAs(down, magnitude) || ReadsBackAs(RoundedUp(down), magnitude);
  };
  int fewest = 1;
  for (int most = 9; fewest < most;) {
    const int middle = (fewest + most) / 2;
    if (fits(middle))
      most = middle;
    else
      fewest = middle + 1;
  }
  const ShortDecimal down = truncated(fewest);
  ShortDecimal chosen = down;
  if (!exactWithin(fewest)) {
    const ShortDecimal up = RoundedUp(down);
    const bool downReadsBack = ReadsBackAs(down, magnitude);
    const bool upReadsBack = ReadsBackAs(up, magnitude);
    const int rest = CompareWithHalf(exact + fewest, exactCount - fewest);
    const bool downIsNearer = rest < 0 || (rest == 0 && (down.digits[fewest - 1] - '0') % 2 == 0);
    chosen = downReadsBack && (!upReadsBack || downIsNearer) ? down : up;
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
