// Reading is fast_float's and the shortest form Dragonbox's, both exact, header-only and free
// of exceptions and allocation; here their digits are only laid out. The two decimals are this
// file's own: the libraries that write a fixed count of decimals exactly are the C++ runtime's,
// which bring its exception support, and a float's take a few words of integer arithmetic.
#include "core/decimal_conversion.h"

#include <bit>
#include <cstdint>

#include <dragonbox/dragonbox.h>
#include <fast_float/fast_float.h>

namespace vael {

namespace {

// Writes the last count decimal digits of value, with zeros in front where it has fewer.
char* WriteDigits(char* out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + count;
}

int DigitCount(std::uint32_t value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

struct FloatParts {
  bool negative;
  std::uint32_t significand;  // below 2^24, the hidden bit included
  int ulpExponent;            // magnitude = significand x 2^ulpExponent, -149 <= ulpExponent <= 104
};

FloatParts PartsOf(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  return {bits >> 31 != 0, biased == 0 ? fraction : fraction | 0x800000,
          (biased == 0 ? 1 : biased) - 150};
}

// scaled / 2^shift rounded to nearest, ties to even, for scaled below 2^31: from a shift of 32
// on, scaled is below half of 2^shift and the result zero; below it, every step fits a word.
std::uint32_t HalvedToNearestEven(std::uint32_t scaled, int shift) {
  if (shift >= 32) return 0;
  const std::uint32_t quotient = scaled >> shift;
  const std::uint32_t remainder = scaled - (quotient << shift);
  const std::uint32_t half = std::uint32_t{1} << (shift - 1);
  return quotient + (remainder > half || (remainder == half && (quotient & 1) != 0) ? 1 : 0);
}

// Writes a whole number below 2^128 held in four words, the least significant first; leaves
// them zero. Each pass divides them by 10^9, from the top word down: a step's dividend is the
// last remainder (below 10^9) times 2^32 plus a word, below 2^62, and its quotient fits a word.
// 2^128 is below 10^45, so five passes give every nine-digit group.
char* WriteWhole(char* out, std::uint32_t (&words)[4]) {
  constexpr std::uint32_t kTenToTheNine = 1000000000;
  std::uint32_t groups[5];  // the least significant first
  int count = 0;
  do {
    std::uint64_t remainder = 0;
    for (int i = 3; i >= 0; --i) {
      const std::uint64_t dividend = remainder << 32 | words[i];
      words[i] = static_cast<std::uint32_t>(dividend / kTenToTheNine);
      remainder = dividend % kTenToTheNine;
    }
    groups[count++] = static_cast<std::uint32_t>(remainder);
  } while ((words[0] | words[1] | words[2] | words[3]) != 0);
  out = WriteDigits(out, groups[count - 1], DigitCount(groups[count - 1]));
  while (--count > 0) out = WriteDigits(out, groups[count - 1], 9);
  return out;
}

}  // namespace

// fast_float computes in integers but in its fast path: one product or quotient of two exact
// normal values, rounded once by SSE arithmetic, taken only after a float addition has shown
// that arithmetic to round to nearest. Flush-to-zero and denormals-are-zero change nothing
// there; the inexact flag it raises is masked and cleared by the settings scope
// (floating_point_state.h) that every reading runs in.
void ReadDecimal(std::string_view number, float& value) {
  fast_float::from_chars(number.data(), number.data() + number.size(), value);
}

void ReadDecimal(std::string_view number, double& value) {
  fast_float::from_chars(number.data(), number.data() + number.size(), value);
}

// A float is m x 2^e with m below 2^24. Below e = 0 the count of hundredths is m x 100, below
// 2^31, over 2^-e, rounded: at most 2^31 / 2, so its whole part and its cents fit a word. From
// e = 0 up the value is whole: m x 2^e with e at most 104, below 2^128, so four words hold it.
char* WriteHundredths(char* first, float value) {
  const FloatParts parts = PartsOf(value);
  char* out = first;
  if (parts.negative) *out++ = '-';
  std::uint32_t whole[4] = {};
  std::uint32_t cents = 0;
  if (parts.ulpExponent < 0) {
    const std::uint32_t hundredths =
        HalvedToNearestEven(parts.significand * 100, -parts.ulpExponent);
    whole[0] = hundredths / 100;
    cents = hundredths % 100;
  } else {
    // m shifted by under 32 spans two words, of which the upper is zero when the lower is the top.
    const int word = parts.ulpExponent / 32;
    const std::uint64_t shifted = std::uint64_t{parts.significand} << (parts.ulpExponent % 32);
    whole[word] = static_cast<std::uint32_t>(shifted);
    if (word < 3) whole[word + 1] = static_cast<std::uint32_t>(shifted >> 32);
  }
  out = WriteWhole(out, whole);
  *out++ = '.';
  return WriteDigits(out, cents, 2);
}

char* WriteShortestExponentForm(char* first, float value) {
  const FloatParts parts = PartsOf(value);
  char* out = first;
  if (parts.negative) *out++ = '-';
  // The magnitude is digits x 10^exponent; zero is Dragonbox's only finite exception.
  std::uint32_t digits = 0;
  int exponent = 0;
  if (parts.significand != 0) {
    const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
    digits = decimal.significand;
    exponent = decimal.exponent;
  }
  const int count = DigitCount(digits);
  // The digits go one place on, and the first then moves ahead of the point.
  char* digitsEnd = WriteDigits(out + 1, digits, count);
  out[0] = out[1];
  if (count > 1) {
    out[1] = '.';
    out = digitsEnd;
  } else {
    out += 1;
  }
  const int leading = exponent + count - 1;  // between -45 and 38: two digits
  *out++ = 'e';
  *out++ = leading < 0 ? '-' : '+';
  return WriteDigits(out, static_cast<std::uint32_t>(leading < 0 ? -leading : leading), 2);
}

}  // namespace vael
