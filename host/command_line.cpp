// Option values are checked as text by validators, so that a wrong one is reported with the
// option's name and what it takes. Sizes, colours and lists are read with std::from_chars (CLI11
// reads the single numbers), so a command line means the same whatever the user's locale.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

#include "printed_numbers.h"

namespace vael_host {
namespace {

// Each piece between separators must be used up by from_chars to the last character, so an empty
// piece, a leading space or "1e" fails. The negated range tests also reject NaN, and "inf" falls
// outside every bound. For example, "640x480" against kImageSize reads "640", moves start past the
// 'x', reads "480", and stops at the end of the text.
std::optional<std::vector<double>> ReadNumbers(std::string_view text, const NumberList& list) {
  std::vector<double> values;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(text.find(list.separator, start), text.size());
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end || !(value >= list.lowest) ||
        !(value <= list.highest) || (list.whole && value != std::floor(value)))
      return std::nullopt;
    values.push_back(value);
    if (end == text.size()) break;
    start = end + 1;
  }
  // The count is checked only once every piece has parsed, so "1,2,3,4" against kColour fails here
  // with four values.
  if (values.size() < list.fewest || values.size() > list.most) return std::nullopt;
  return values;
}

// Rounds to the nearest whole number before printing, so a bound of 16384 prints as "16384" with
// no decimals.
std::string Whole(double value) { return WholeText(std::llround(value)); }

// "3 numbers from 0 to 255, separated by ','"
std::string Describe(const NumberList& list) {
  // A single-value list, such as kFiniteNumber, becomes "a number" with no plural and no
  // separator.
  const bool one = list.most == 1;
  std::string text = one                        ? "a"
                     : list.fewest == list.most ? Whole(list.most)
                                                : Whole(list.fewest) + " to " + Whole(list.most);
  text += list.whole ? " whole number" : " number";
  if (!one) text += 's';
  // Bounds of kAnyFloat stand for no limit and are left out, so kSettingList reads "1 to 16
  // numbers, separated by ','".
  if (list.highest < kAnyFloat)
    text += " from " + Whole(list.lowest) + " to " + Whole(list.highest);
  if (!one) text += std::string(", separated by '") + list.separator + "'";
  return text;
}

}  // namespace

void AddListOption(CLI::App& command, std::string name, std::string& text, const NumberList& list,
                   std::string help) {
  command.add_option(std::move(name), text, std::move(help))
      ->check(Accepting(list))
      ->type_name(list.typeName);
}

const CLI::Validator kParameterString(
    [](const std::string& text) -> std::string {
      if (text.starts_with('#')) return {};
      return "'" + text + "' is not a parameter string: it must start with '#'";
    },
    "'#' first");

CLI::Validator Accepting(const NumberList& list) {
  return CLI::Validator(
      [list](const std::string& text) -> std::string {
        // The check parses the whole text and keeps nothing; ReadList parses it again later.
        if (ReadNumbers(text, list)) return {};
        return "'" + text + "' is not " + Describe(list);
      },
      Describe(list));
}

std::vector<float> ReadList(const std::string& text, const NumberList& list) {
  // Text the validator did not accept gives an empty vector here, and the at() calls below then
  // throw std::out_of_range.
  const std::vector<double> values = ReadNumbers(text, list).value_or(std::vector<double>{});
  return std::vector<float>(values.begin(), values.end());
}

ImageSize ReadImageSize(const std::string& text) {
  const std::vector<float> sides = ReadList(text, kImageSize);
  // The cast truncates, but kImageSize accepts only whole numbers, so nothing is lost.
  return {static_cast<int>(sides.at(0)), static_cast<int>(sides.at(1))};
}

std::array<float, 3> ReadColour(const std::string& text) {
  const std::vector<float> channels = ReadList(text, kColour);
  return {channels.at(0), channels.at(1), channels.at(2)};
}

std::string ColourText(const std::array<float, 3>& colour) {
  return ShortestText(colour[0]) + ',' + ShortestText(colour[1]) + ',' + ShortestText(colour[2]);
}

}  // namespace vael_host
