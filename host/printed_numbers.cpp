// Every conversion goes through one buffer size that holds any double in fixed notation with
// two decimals (309 digits before the point at most).
#include "printed_numbers.h"

#include <charconv>

namespace vael_host {
namespace {

template <typename... Format>
std::string Text(Format... format) {
  char text[320];
  return std::string(text, std::to_chars(text, text + sizeof text, format...).ptr);
}

}  // namespace

std::string TwoDecimals(double value) { return Text(value, std::chars_format::fixed, 2); }

std::string ShortestText(float value) { return Text(value); }

std::string WholeText(long long value) { return Text(value); }

}  // namespace vael_host
