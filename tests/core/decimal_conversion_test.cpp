// The exact conversions against the standard library's own (std::from_chars and std::to_chars,
// correctly rounded by the standard's rules): on float midpoints and just beside them, on the
// classic hard doubles, on random text of up to a thousand digits, and on floats from every
// binade.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "tests/support/read_number_check.h"

namespace vael {

namespace {

// Where the number's leading digit sits: a value between 10^(m-1) and 10^m has magnitude m.
long long DecimalMagnitude(std::string_view text) {
  const std::size_t exponentAt = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponentAt);
  long long exponent = 0;
  if (exponentAt != std::string_view::npos)
    std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+'),
                    text.data() + text.size(), exponent);
  const std::size_t point = mantissa.find('.');
  const std::size_t leading = mantissa.find_first_of("123456789");
  if (leading == std::string_view::npos) return std::numeric_limits<long long>::min();
  const long long integerDigits =
      static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
  return exponent + integerDigits - static_cast<long long>(leading) + (leading > point ? 1 : 0);
}

// The standard library's reading, out of range meaning an infinity or a zero as the text is
// huge or tiny.
template <typename Real>
Real StandardReading(const std::string& text) {
  Real value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec ==
      std::errc::result_out_of_range) {
    value = DecimalMagnitude(text) > 0 ? std::numeric_limits<Real>::infinity() : Real(0);
    if (text[0] == '-') value = -value;
  }
  return value;
}

template <typename Real>
void ExpectReadAsTheStandardLibrary(const std::string& text) {
  ExpectReadAs(text, StandardReading<Real>(text), "the standard library");
}

// The exact decimal digits of a double, in exponent form.
std::string ExactText(double value) {
  char text[800];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 760).ptr};
}

std::mt19937 Generator() { return std::mt19937(20261213); }

TEST(DecimalReading, RoundsFloatMidpointsAndTheirNeighboursAsTheStandardLibrary) {
  std::mt19937 random = Generator();
  for (int i = 0; i < 4000; ++i) {
    // Normal and subnormal floats, and the largest, whose upper midpoint rounds to infinity.
    const std::uint32_t bits = i % 3 == 0   ? random() % 0x01000000u
                               : i % 5 == 0 ? 0x7F7FFFFFu - random() % 4
                                            : random() % 0x7F800000u;
    const float below = std::bit_cast<float>(bits);
    const float above = std::nextafter(below, std::numeric_limits<float>::infinity());
    // Exact in a double; above the largest float, the midpoint at which infinity begins.
    const double midpoint = std::isfinite(above)
                                ? (static_cast<double>(below) + above) / 2
                                : below + (below - static_cast<double>(std::nextafter(below, 0.0f))) / 2;
    const std::string exact = ExactText(midpoint);
    const std::size_t exponentAt = exact.find('e');
    std::string mantissa = exact.substr(0, exact.find_last_not_of('0', exponentAt - 1) + 1);
    const std::string exponent = exact.substr(exponentAt);
    for (const std::string& text : {mantissa + exponent, "-" + mantissa + exponent,
                                    mantissa + "000000000000001" + exponent})
      ExpectReadAsTheStandardLibrary<float>(text);
    --mantissa.back();  // its last digit is not zero
    ExpectReadAsTheStandardLibrary<float>(mantissa + "999999999999999" + exponent);
  }
}

TEST(DecimalReading, RoundsHardCasesAsTheStandardLibrary) {
  const char* const texts[] = {
      "7e-46", "7.1e-46", "1e-45",             // around half the smallest subnormal float
      "3.4028235e38", "3.4028236e38",          // around the float overflow midpoint
      "9007199254740993",                      // 2^53 + 1: a tie, to the even 2^53
      "9007199254740993.0000000000000000001",  // just above the tie
      "9007199254740995",                      // a tie, to the even 2^53 + 4
      "2.2250738585072011e-308",               // just below the smallest normal double
      "2.2250738585072012e-308",
      "4.9406564584124654e-324",  // the smallest subnormal
      "2.4703282292062327e-324",  // just below half of it: zero
      "2.4703282292062328e-324",  // just above: the smallest subnormal
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.797693134862315807937289714053e308",  // a hair below the overflow midpoint
      "1.797693134862315807937289714054e308",  // just past it: infinity
      "3.4028235677973366e38",                 // the float overflow midpoint, exactly
      "0.1", "0.2", "0.3", "1e23", "8.98846567431158e307", "123456789012345678901234567890",
      "0.0000000000000000000000000000000000000000000000000000000000000000000001e70",
      "1e-400", "-1e400", "1e99999999999999999999", "0.000e999999999"};
  for (const char* text : texts) {
    ExpectReadAsTheStandardLibrary<double>(text);
    ExpectReadAsTheStandardLibrary<float>(text);
  }
}

// Up to a thousand digits, more than the 767 significant digits of the longest midpoint
// between two doubles; digits that make ties and near-ties likely; exponents far beyond both
// ranges.
TEST(DecimalReading, RoundsRandomTextAsTheStandardLibrary) {
  std::mt19937 random = Generator();
  const char* const digitSets[] = {"0123456789", "0000000005", "9999999990", "5000000000"};
  for (int i = 0; i < 20000; ++i) {
    const char* digits = digitSets[random() % 4];
    const bool isLong = random() % 8 == 0;
    std::string text = random() % 2 ? "-1" : "1";
    const auto appendDigits = [&](unsigned count) {
      for (unsigned k = 0; k < count; ++k) text += digits[random() % 10];
    };
    appendDigits(random() % (isLong ? 400 : 12));
    if (random() % 2) {
      text += '.';
      appendDigits(random() % (isLong ? 600 : 20));
    }
    if (random() % 2) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 800) - 420);
    }
    ExpectReadAsTheStandardLibrary<double>(text);
    ExpectReadAsTheStandardLibrary<float>(text);
  }
}

std::string Written(char* (*write)(char*, float), float value) {
  char text[kNumberTextCapacity];
  return {text, write(text, value)};
}

std::string StandardTwoDecimals(float value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, static_cast<double>(value),
                              std::chars_format::fixed, 2).ptr};
}

std::string StandardExponentForm(float value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr};
}

void ExpectWrittenAsTheStandardLibrary(float value) {
  EXPECT_EQ(Written(WriteTwoDecimals, value), StandardTwoDecimals(value)) << std::hexfloat << value;
  EXPECT_EQ(Written(WriteExactFloat, value), StandardExponentForm(value)) << std::hexfloat << value;
}

// 65,536 floats spread over all bit patterns, so over every binade of both signs, and the
// odd eighths, the only floats that lie exactly halfway between two hundredths.
TEST(DecimalWriting, WritesFloatsAsTheStandardLibrary) {
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65537) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(value)) ExpectWrittenAsTheStandardLibrary(value);
  }
  for (int eighths = 1; eighths < 8192; eighths += 2)
    ExpectWrittenAsTheStandardLibrary(static_cast<float>(eighths) / 8);
  for (float value : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                      std::numeric_limits<float>::max(), 0.005f, 0.015f, 0.125f, 0.375f})
    ExpectWrittenAsTheStandardLibrary(value);
}

// A float is m x 2^e, and the two decimals are worked out one way while e is negative and
// another from e = 0 up; while e is negative, from e = -32 down every float is below half a
// hundredth. So floats of the smallest and the largest m and two odd ones on either side of
// those edges, and on either side of each 32-bit word's edge in a whole number, up to the
// largest float.
TEST(DecimalWriting, WritesTwoDecimalsAsTheStandardLibraryWhereTheArithmeticChanges) {
  for (int e : {-33, -32, -31, -1, 0, 1, 8, 31, 32, 63, 64, 95, 96, 104})
    for (std::uint32_t m : {0x800000u, 0x800001u, 0xABCDEFu, 0xFFFFFFu})
      for (float sign : {1.0f, -1.0f})
        ExpectWrittenAsTheStandardLibrary(sign * std::ldexp(static_cast<float>(m), e));
}

}  // namespace

}  // namespace vael
