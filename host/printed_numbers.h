// Numbers as the stand-in renderer prints them in its messages, captions and figures, with
// std::to_chars: '.' as the decimal separator and no grouping, whatever the user's locale.
// Parameter strings are the plug-in's own text and never pass through here.
#pragma once

#include <string>

namespace vael_host {

// "12.30": fixed-point with two decimals, as the captions and the figures show numbers.
std::string TwoDecimals(double value);

// The shortest text that reads back as value: "0.1" for 0.1f.
std::string ShortestText(float value);

// "1000000"
std::string WholeText(long long value);

}  // namespace vael_host
