// The exact arithmetic that the shader's rounding is checked against: MPFR evaluates each
// expression over the float operands with enough bits to be exact, and rounds once to a float
// (to nearest, ties to even, subnormals and overflow as IEEE single precision has them).
#pragma once

#include <mpfr.h>

class ExactOracle {
 public:
  ExactOracle();
  ~ExactOracle();
  ExactOracle(const ExactOracle&) = delete;
  ExactOracle& operator=(const ExactOracle&) = delete;

  // Finite operands only.
  float Product(float a, float b);
  float Blend(float weight, float cloud, float surface);            // (1 - w) k + w s
  float Interpolation(float target, float factor, float value);     // T + t (v - T)
  bool BelowSum(float value, float addend, float otherAddend);      // v < a + b
  float Quotient(float dividend, float addend, float otherAddend);  // v / (a + b)

 private:
  float Rounded(mpfr_srcptr exact);
  void Set(mpfr_ptr to, float value);
  mpfr_t first_, second_, quotient_;
};
