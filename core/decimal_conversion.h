// Conversions between decimal digits and binary floating point, exact and free of the C++
// runtime's exception support (which keeps a handle and memory each time a DLL holding it is
// freed): decimal to float or double rounded once, floats written with two decimals or in the
// shortest exponent form that reads back.
#pragma once

#include <string_view>

namespace vael {

// number: digits with at most one '.', at least one digit, then an optional exponent ('e' or
// 'E', an optional sign, digits); no sign of its own. Sets value to it rounded to the nearest
// float or double, ties to even: an infinity when it rounds beyond the largest finite value,
// zero when it rounds below the smallest subnormal one. An exponent of many digits saturates
// far beyond both: only a text of about 2^28 digits or more could tell.
void ReadDecimal(std::string_view number, float& value);
void ReadDecimal(std::string_view number, double& value);

// Writes value (finite) as printf's "%.2f" writes it: the exact value rounded to hundredths,
// ties to even, with a '-' for every negative value, zeros included. Returns the end; writes
// 43 characters at the most.
char* WriteHundredths(char* first, float value);

// Writes value (finite) as d.ddde+XX with the fewest digits that read back as value (the
// nearest such decimal, ties to an even last digit), at least two exponent digits. Returns
// the end; writes 15 characters at the most.
char* WriteShortestExponentForm(char* first, float value);

}  // namespace vael
