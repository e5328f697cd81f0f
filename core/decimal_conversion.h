// Exact conversions between decimal digits and binary floating point, in integer arithmetic
// alone: decimal to float or double rounded once, floats written with two decimals or in the
// shortest exponent form that reads back. The C++ runtime's conversion functions would do,
// but they bring its exception support with them, which keeps a handle and memory each time
// a DLL holding it is freed.
#pragma once

#include <string_view>

namespace vael {

// A decimal number: (integer digits, then fraction digits) x 10^exponent. The digits are
// '0' to '9', any number of them, none at all meaning zero.
struct DecimalNumber {
  bool negative = false;
  std::string_view integerDigits;
  std::string_view fractionDigits;
  long long exponent = 0;
};

// The number rounded to the nearest Real (float or double), ties to even; an infinity when it
// rounds beyond the largest finite value, zero (with the number's sign) when it rounds below
// the smallest subnormal one.
template <typename Real>
Real RoundedDecimal(const DecimalNumber& number);

// Writes value (finite) as printf's "%.2f" writes it: the exact value rounded to hundredths,
// ties to even, with a '-' for every negative value, zeros included. Returns the end; writes
// 43 characters at the most.
char* WriteHundredths(char* first, float value);

// Writes value (finite) as d.ddde+XX with the fewest digits that read back as value (the
// nearest such decimal, ties to an even last digit), at least two exponent digits. Returns
// the end; writes 15 characters at the most.
char* WriteShortestExponentForm(char* first, float value);

}  // namespace vael
