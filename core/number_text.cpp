// The one reader and the one writer of number text: its syntax here, the exact conversions
// in decimal_conversion, neither of which knows anything of the user's locale.
#include "core/number_text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/decimal_conversion.h"

namespace vael {

namespace {

// The six characters that isspace accepts in the C locale, tested directly so that no locale is
// consulted.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class NumberKind { None, Decimal, Infinity, NotANumber };

// A kind of None means no number starts at the text; for the other kinds, end is where reading
// stopped.
struct NumberToken {
  NumberKind kind = NumberKind::None;
  bool negative = false;
  const char* unsignedBegin = nullptr;  // a Decimal without its sign: digits, point, exponent
  const char* end = nullptr;
};

const char* SkipDigits(const char* p) {
  while (IsDigit(*p)) ++p;
  return p;
}

NumberToken ScanNumber(const char* p) {
  NumberToken token;
  while (IsBlank(*p)) ++p;
  const bool hasSign = *p == '+' || *p == '-';
  token.negative = *p == '-';
  if (hasSign) {
    const char* word = p + 1;
    // The words are recognised only in upper case and only after a sign. Unsigned "INF" has no
    // digits, so it scans as None. "+INFINITY" reads as "+INF" and stops before "INITY".
    if (std::strncmp(word, "INF", 3) == 0 || std::strncmp(word, "NAN", 3) == 0) {
      token.kind = word[0] == 'I' ? NumberKind::Infinity : NumberKind::NotANumber;
      token.end = word + 3;
      return token;
    }
    ++p;
  }
  const char* integerBegin = p;
  const char* integerEnd = SkipDigits(integerBegin);
  const char* fractionBegin = integerEnd;
  const char* fractionEnd = fractionBegin;
  if (*integerEnd == '.') {
    fractionBegin = integerEnd + 1;
    fractionEnd = SkipDigits(fractionBegin);
  }
  // A lone sign or "." gives None with no number read, while "5." and ".5" are both decimals.
  if (integerEnd == integerBegin && fractionEnd == fractionBegin) return token;
  token.kind = NumberKind::Decimal;
  token.unsignedBegin = integerBegin;
  token.end = fractionEnd;
  if (*fractionEnd == 'e' || *fractionEnd == 'E') {
    const char* exponentDigits = fractionEnd + 1;
    if (*exponentDigits == '+' || *exponentDigits == '-') ++exponentDigits;
    const char* exponentEnd = SkipDigits(exponentDigits);
    // The exponent is taken only when digits follow it. "2e" and "2e+" both end after the "2",
    // leaving the rest unread.
    if (exponentEnd != exponentDigits) token.end = exponentEnd;
  }
  return token;
}

template <typename Real>
const char* ReadNumberAs(const char* text, Real& value) {
  const NumberToken token = ScanNumber(text);
  Real magnitude = 0;
  switch (token.kind) {
    case NumberKind::None:
      return nullptr;
    case NumberKind::NotANumber:
      // The token's sign is carried onto the NaN, so "-NAN" reads back as a NaN with its sign bit
      // set.
      value = std::copysign(std::numeric_limits<Real>::quiet_NaN(), token.negative ? -1 : 1);
      return token.end;
    case NumberKind::Infinity:
      magnitude = std::numeric_limits<Real>::infinity();
      break;
    case NumberKind::Decimal:
      // ReadDecimal sees the unsigned text only: "-1.5e3" hands it "1.5e3".
      ReadDecimal({token.unsignedBegin, static_cast<std::size_t>(token.end - token.unsignedBegin)},
                  magnitude);
      break;
  }
  // Negating after conversion makes "-0" read as negative zero.
  value = token.negative ? -magnitude : magnitude;
  return token.end;
}

char* WriteNonFinite(char* first, float value) {
  const char* word = std::isnan(value) ? (std::signbit(value) ? "-NAN" : "+NAN")
                                       : (std::signbit(value) ? "-INF" : "+INF");
  // Each of the four words is exactly four characters long, with no terminator written.
  std::memcpy(first, word, 4);
  return first + 4;
}

}  // namespace

const char* ReadNumber(const char* text, float& value) { return ReadNumberAs(text, value); }

const char* ReadNumber(const char* text, double& value) { return ReadNumberAs(text, value); }

char* WriteTwoDecimals(char* first, float value) {
  if (!std::isfinite(value)) return WriteNonFinite(first, value);
  return WriteHundredths(first, value);
}

char* WriteExactFloat(char* first, float value) {
  if (!std::isfinite(value)) return WriteNonFinite(first, value);
  return WriteShortestExponentForm(first, value);
}

}  // namespace vael
