// Every operation on the wide numbers below is exact (each checks its ternary value): a float
// spans at most 277 bits from 2^127 down to 2^-149, so sums of products of floats need
// at most 555. Quotients are rounded to odd at 64 bits first, which a single rounding to 24
// bits (or fewer, below the normal range) then rounds correctly.
#include "tests/support/exact_oracle.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr mpfr_prec_t kExactBits = 640;
constexpr mpfr_prec_t kOddBits = 64;

void MustBeExact(int ternary, const char* what) {
  if (ternary == 0) return;
  std::fprintf(stderr, "oracle: %s was rounded\n", what);
  std::abort();
}

}  // namespace

ExactOracle::ExactOracle() {
  mpfr_init2(first_, kExactBits);
  mpfr_init2(second_, kExactBits);
  mpfr_init2(quotient_, kOddBits);
}

ExactOracle::~ExactOracle() {
  mpfr_clear(first_);
  mpfr_clear(second_);
  mpfr_clear(quotient_);
}

void ExactOracle::Set(mpfr_ptr to, float value) {
  MustBeExact(mpfr_set_flt(to, value, MPFR_RNDN), "a float operand");
}

float ExactOracle::Rounded(mpfr_srcptr exact) { return mpfr_get_flt(exact, MPFR_RNDN); }

float ExactOracle::Product(float a, float b) {
  Set(first_, a);
  Set(second_, b);
  MustBeExact(mpfr_mul(first_, first_, second_, MPFR_RNDN), "a x b");
  return Rounded(first_);
}

float ExactOracle::Blend(float weight, float cloud, float surface) {
  Set(second_, weight);
  MustBeExact(mpfr_ui_sub(first_, 1, second_, MPFR_RNDN), "1 - w");
  Set(second_, cloud);
  MustBeExact(mpfr_mul(first_, first_, second_, MPFR_RNDN), "(1 - w) k");
  Set(second_, weight);
  MustBeExact(mpfr_mul_d(second_, second_, surface, MPFR_RNDN), "w s");
  MustBeExact(mpfr_add(first_, first_, second_, MPFR_RNDN), "(1 - w) k + w s");
  return Rounded(first_);
}

float ExactOracle::Interpolation(float target, float factor, float value) {
  Set(first_, value);
  MustBeExact(mpfr_sub_d(first_, first_, target, MPFR_RNDN), "v - T");
  MustBeExact(mpfr_mul_d(first_, first_, factor, MPFR_RNDN), "t (v - T)");
  Set(second_, target);
  MustBeExact(mpfr_add(first_, second_, first_, MPFR_RNDN), "T + t (v - T)");
  return Rounded(first_);
}

bool ExactOracle::BelowSum(float value, float addend, float otherAddend) {
  Set(first_, addend);
  MustBeExact(mpfr_add_d(first_, first_, otherAddend, MPFR_RNDN), "a + b");
  Set(second_, value);
  return mpfr_less_p(second_, first_);
}

float ExactOracle::Quotient(float dividend, float addend, float otherAddend) {
  Set(first_, addend);
  MustBeExact(mpfr_add_d(first_, first_, otherAddend, MPFR_RNDN), "a + b");
  Set(second_, dividend);
  // Toward zero, then the last bit set when anything was cut off: rounding to odd.
  if (mpfr_div(quotient_, second_, first_, MPFR_RNDZ) != 0) {
    mpz_t significand;
    mpz_init(significand);
    mpfr_get_z_2exp(significand, quotient_);
    if (mpz_even_p(significand)) {
      if (mpfr_sgn(quotient_) > 0)
        mpfr_nextabove(quotient_);
      else
        mpfr_nextbelow(quotient_);
    }
    mpz_clear(significand);
  }
  return Rounded(quotient_);
}
