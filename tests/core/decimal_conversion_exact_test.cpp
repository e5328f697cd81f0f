// Reading against MPFR's decimal input, rounded once as IEEE float and double arithmetic round:
// the standard library's from_chars that decimal_conversion_test compares with is built on
// fast_float, as the reader is, so this is the reading's independent check. Texts on and
// beside the midpoints between neighbouring floats and doubles, and random text of up to a
// thousand digits with exponents beyond both ranges.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "tests/support/read_number_check.h"

namespace vael {

namespace {

// MPFR's reading with Real's precision, exponent range and subnormals.
template <typename Real>
Real ReadByMpfr(const std::string& text) {
  using Limits = std::numeric_limits<Real>;
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  // MPFR's significands lie in [1/2, 1): the smallest subnormal is 1/2 x 2^(emin).
  mpfr_set_emin(Limits::min_exponent - Limits::digits + 1);
  mpfr_set_emax(Limits::max_exponent);
  mpfr_t value;
  mpfr_init2(value, Limits::digits);
  const int ternary = mpfr_strtofr(value, text.c_str(), nullptr, 10, MPFR_RNDN);
  mpfr_subnormalize(value, ternary, MPFR_RNDN);
  const Real read =
      std::is_same_v<Real, float> ? mpfr_get_flt(value, MPFR_RNDN) : mpfr_get_d(value, MPFR_RNDN);
  mpfr_clear(value);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return read;
}

template <typename Real>
void ExpectReadAsMpfr(const std::string& text) {
  ExpectReadAs(text, ReadByMpfr<Real>(text), "MPFR");
}

// x written with digits significant digits, rounded as rounding says, as 0.ddd...e+x.
std::string Written(mpfr_srcptr x, std::size_t digits, mpfr_rnd_t rounding) {
  mpfr_exp_t exponent = 0;
  char* significand = mpfr_get_str(nullptr, &exponent, 10, digits, x, rounding);
  std::string text = significand;
  mpfr_free_str(significand);
  const std::size_t point = text[0] == '-' ? 1 : 0;
  return text.insert(point, "0.") + "e" + std::to_string(exponent);
}

// A double's midpoints need at most 767 significant digits, a float's at most 112: 800 write
// them exactly. Below and above them, texts of a few digits and of many.
template <typename Real>
void ExpectMidpointsReadAsMpfr(std::mt19937& random) {
  using Bits = std::conditional_t<std::is_same_v<Real, float>, std::uint32_t, std::uint64_t>;
  constexpr Bits kInfinityBits = std::bit_cast<Bits>(std::numeric_limits<Real>::infinity());
  mpfr_t midpoint;
  mpfr_init2(midpoint, std::numeric_limits<Real>::digits + 1);
  for (int i = 0; i < 2000; ++i) {
    // Every binade, the subnormals and the largest, whose upper midpoint is where infinity begins.
    const Bits random64 = static_cast<Bits>(std::uint64_t{random()} << 32 | random());
    const Bits bits = i % 4 == 0 ? kInfinityBits - 1 - random() % 2 : random64 % kInfinityBits;
    const Real below = std::bit_cast<Real>(bits);
    const Real above = std::bit_cast<Real>(static_cast<Bits>(bits + 1));
    const Real ulp = std::isfinite(above) ? above - below : below - std::nextafter(below, Real(0));
    // (2 below + ulp) / 2, exact with one bit more than Real has.
    mpfr_set_d(midpoint, static_cast<double>(below), MPFR_RNDN);
    mpfr_mul_2ui(midpoint, midpoint, 1, MPFR_RNDN);
    mpfr_add_d(midpoint, midpoint, static_cast<double>(ulp), MPFR_RNDN);
    mpfr_div_2ui(midpoint, midpoint, 1, MPFR_RNDN);
    if (random() % 2 == 1) mpfr_neg(midpoint, midpoint, MPFR_RNDN);
    ExpectReadAsMpfr<Real>(Written(midpoint, 800, MPFR_RNDN));
    for (std::size_t digits : {9, 17, 40, 400})
      for (mpfr_rnd_t rounding : {MPFR_RNDD, MPFR_RNDU})
        ExpectReadAsMpfr<Real>(Written(midpoint, digits, rounding));
  }
  mpfr_clear(midpoint);
}

TEST(DecimalReadingExactly, ReadsFloatAndDoubleMidpointsAndTheirNeighboursAsMpfr) {
  std::mt19937 random(20261214);
  ExpectMidpointsReadAsMpfr<float>(random);
  ExpectMidpointsReadAsMpfr<double>(random);
}

TEST(DecimalReadingExactly, ReadsRandomTextAsMpfr) {
  std::mt19937 random(20261214);
  const char* const digitSets[] = {"0123456789", "0000000001", "9999999990", "5000000000"};
  for (int i = 0; i < 10000; ++i) {
    const char* digits = digitSets[random() % 4];
    std::string text = random() % 2 ? "-" : "";
    const bool isLong = random() % 8 == 0;
    const unsigned count = 1 + random() % (isLong ? 1000 : 30);
    const unsigned point = random() % (count + 1);
    for (unsigned k = 0; k < count; ++k) {
      if (k == point) text += '.';
      text += digits[random() % 10];
    }
    text += 'e' + std::to_string(static_cast<int>(random() % 1400) - 700);
    ExpectReadAsMpfr<float>(text);
    ExpectReadAsMpfr<double>(text);
  }
}

}  // namespace

}  // namespace vael
