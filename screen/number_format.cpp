/*
 * Turns reals into text for the screens and for spreadsheet rows. FormatReal tries the fixed form
 * first and falls back on the scientific one, while AppendCsvNumber goes its own way through
 * to_chars.
 */
#include "screen/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace vimra::screen {

namespace {

// 10^-decimals for the decimals a layout uses, worked out once: every
// number a table prints asks for one.
double TenToMinus(int decimals) {
  static const auto powers = [] {
    std::array<double, 16> p{};
    for (std::size_t d = 0; d < p.size(); ++d) p[d] = std::pow(10.0, -static_cast<double>(d));
    return p;
  }();
  return static_cast<std::size_t>(decimals) < powers.size() ? powers[static_cast<std::size_t>(decimals)]
                                                             : std::pow(10.0, -decimals);
}

std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatReal(platform::Real6 value, int width, int decimals) {
  if (decimals >= 0) {
    std::string fixed = platform::RealToFixed(value, width, decimals);
    const double magnitude = std::fabs(value.ToDouble());
    // A nonzero value below one unit of the last decimal goes scientific: 0.004 with 2 decimals is
    // under 0.01. Zero itself stays fixed.
    const bool onlyZeros = magnitude != 0.0 && magnitude < TenToMinus(decimals);
    if (static_cast<int>(fixed.size()) > width || onlyZeros)
      return PadLeft(platform::RealToScientific(value, std::min(width, decimals + 7)), width);
    return fixed;
  }
  std::string shortest = platform::RealToFixed(value, 0, 24);
  // The decimal point stops the stripping, so 100.000 becomes "100." and then "100", keeping its
  // own zeros.
  shortest.erase(shortest.find_last_not_of('0') + 1);
  if (!shortest.empty() && shortest.back() == '.') shortest.pop_back();
  if (static_cast<int>(shortest.size()) <= width) return shortest;
  std::string scientific = platform::RealToScientific(value, 30);
  scientific.erase(0, scientific.find_first_not_of(' '));
  const std::size_t e = scientific.find('E');
  // Strips the mantissa's trailing zeros, and a bare point, in front of the E: 2.5000 becomes 2.5.
  // The result is neither padded nor cut to width.
  std::size_t cut = e;
  while (cut > 0 && (scientific[cut - 1] == '0' || scientific[cut - 1] == '.')) --cut;
  scientific.erase(cut, e - cut);
  return scientific;
}

void AppendCsvNumber(std::string& out, platform::Real6 value, char decimal, int digits) {
  char text[40];
  // Twelve digits at most, with sign, point and exponent, fit well within 40 characters, so the
  // error result is not looked at. No terminating zero is written; end marks the length.
  char* const end = std::to_chars(text, text + sizeof text, value.ToDouble(), std::chars_format::general,
                                  std::clamp(digits, 1, CsvDigits))
                        .ptr;
  if (decimal != '.') std::replace(text, end, '.', decimal);
  out.append(text, end);
}

}  // namespace vimra::screen
