// The decimal text of a real, held against the conversion it was first
// written as (through the library's scientific text and strings, kept here
// whole): the quick integer conversion must give the same bytes for every
// real, width and number of decimals.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/real6.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/compat.h"  // the decimal text of a double
#endif

namespace vimra::platform {
namespace {

namespace reference {

struct Decimal12 {
  char digits[12];
  int exponent;
  bool negative;
};

Decimal12 ToDecimal12(Real6 value) {
  const double v = value.ToDouble();
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, 11);
  Decimal12 decimal{};
  decimal.negative = v < 0.0;
  decimal.digits[0] = buffer[0];
  std::memcpy(decimal.digits + 1, buffer + 2, 11);
  const char* exponentText = buffer + 14;
  if (*exponentText == '+') ++exponentText;
  std::from_chars(exponentText, result.ptr, decimal.exponent);
  return decimal;
}

void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string PadLeft(std::string text, int width) {
  width = std::min(width, 255);
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string RealToFixed(Real6 value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, 255);
  const Decimal12 decimal = ToDecimal12(value);
  const int last = decimal.exponent + decimals;
  std::string whole;
  for (int i = 0; i <= last; ++i) whole.push_back(i < 12 ? decimal.digits[i] : '0');
  if (last + 1 >= 0 && last + 1 < 12 && decimal.digits[last + 1] >= '5') Increment(whole);
  const std::size_t firstNonZero = whole.find_first_not_of('0');
  whole.erase(0, firstNonZero == std::string::npos ? whole.size() : firstNonZero);
  const auto fractionLength = static_cast<std::size_t>(decimals);
  if (whole.size() < fractionLength + 1) whole.insert(0, fractionLength + 1 - whole.size(), '0');
  if (decimals > 0) whole.insert(whole.size() - fractionLength, 1, '.');
  if (decimal.negative) whole.insert(0, 1, '-');
  return PadLeft(std::move(whole), width);
}

std::string RealToScientific(Real6 value, int width) {
  const int decimals = std::clamp(width - 7, 1, 10);
  const Decimal12 decimal = ToDecimal12(value);
  std::string digits(decimal.digits, decimal.digits + decimals + 1);
  int exponent = decimal.exponent;
  if (decimal.digits[decimals + 1] >= '5') {
    Increment(digits);
    if (digits.size() > static_cast<std::size_t>(decimals) + 1) {
      digits.pop_back();
      ++exponent;
    }
  }
  std::string text;
  text.push_back(decimal.negative ? '-' : ' ');
  text.push_back(digits[0]);
  text.push_back('.');
  text.append(digits, 1);
  text.push_back('E');
  text.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(exponent);
  text.push_back(static_cast<char>('0' + magnitude / 10));
  text.push_back(static_cast<char>('0' + magnitude % 10));
  return PadLeft(std::move(text), width);
}

}  // namespace reference

// The layouts the program asks for (tables, axes, the shortest text, WRITE's
// width:decimals), and the clamped extremes.
struct Layout {
  int width, decimals;
};
constexpr Layout kLayouts[] = {{10, 3}, {9, 3},  {12, 3}, {5, 2},  {10, 2}, {0, 24}, {0, 0},    {0, 1},  {0, 5},
                               {0, 8},  {0, 11}, {0, 12}, {0, 13}, {0, 15}, {0, 40}, {20, 50},  {-4, -2}, {300, 3},
                               {3, 255}, {0, 300}};

// Checks every layout of one value, both signs; answers whether all matched.
bool SameText(double v) {
  for (const double signed_v : {v, -v}) {
    const Real6 r = Real6::FromDouble(signed_v);
    for (const Layout& l : kLayouts) {
      const std::string got = RealToFixed(r, l.width, l.decimals);
      const std::string want = reference::RealToFixed(r, l.width, l.decimals);
      if (got != want) {
        ADD_FAILURE() << std::hexfloat << signed_v << " " << l.width << ":" << l.decimals << " gave '" << got
                      << "', was '" << want << "'";
        return false;
      }
    }
    for (const int width : {8, 9, 10, 12, 17, 30}) {
      const std::string got = RealToScientific(r, width);
      const std::string want = reference::RealToScientific(r, width);
      if (got != want) {
        ADD_FAILURE() << std::hexfloat << signed_v << " scientific " << width << " gave '" << got << "', was '" << want
                      << "'";
        return false;
      }
    }
  }
  return true;
}

// A real from its 40-bit mantissa (the leading 1 included) and the power of
// two of its leading bit.
double FromParts(std::uint64_t mantissa, int exponent) { return std::ldexp(static_cast<double>(mantissa), exponent - 39); }

TEST(Real6TextTest, EveryExponentOnRandomMantissas) {
  std::mt19937_64 random(26);
  for (int exponent = -128; exponent <= 126; ++exponent) {
    for (int i = 0; i < 64; ++i) {
      const std::uint64_t mantissa = (std::uint64_t{1} << 39) | (random() & ((std::uint64_t{1} << 39) - 1));
      ASSERT_TRUE(SameText(FromParts(mantissa, exponent)));
    }
    // The ends of each binade.
    ASSERT_TRUE(SameText(FromParts(std::uint64_t{1} << 39, exponent)));
    ASSERT_TRUE(SameText(FromParts((std::uint64_t{1} << 40) - 1, exponent)));
  }
}

TEST(Real6TextTest, RangeEndsAndZeros) {
  for (const double v : {0.0, MaxReal6().ToDouble(), MinReal6().ToDouble()}) ASSERT_TRUE(SameText(v));
  // The byte form can carry a sign on zero.
  const Real6 negativeZero = Real6::FromBytes({0, 0, 0, 0, 0, 0x80});
  for (const Layout& l : kLayouts)
    EXPECT_EQ(RealToFixed(negativeZero, l.width, l.decimals), reference::RealToFixed(negativeZero, l.width, l.decimals));
}

// The twelve digits round once from the exact value (an exact tie to the even
// digit), the layout again from the twelve (halves away from zero): values
// on and beside both kinds of tie, and beside every power of ten, where the
// number of digits before the point changes.
TEST(Real6TextTest, TiesAndPowersOfTen) {
  std::mt19937_64 random(865);
  // Exact ties in the thirteenth digit: odd m / 2^j whose decimal form is
  // m * 5^j / 10^j, thirteen digits ending in 5.
  int ties = 0;
  for (int j = 0; j <= 40; ++j) {
    double five = std::pow(5.0, j);
    for (int i = 0; i < 200; ++i) {
      const double low = std::ceil(1e12 / five), high = std::min(std::floor(1e13 / five), 0x1p40 - 1);
      if (low > high) break;
      auto m = static_cast<std::uint64_t>(low + std::floor(static_cast<double>(random() >> 11) * 0x1p-53 * (high - low + 1)));
      m = std::min(m | 1, static_cast<std::uint64_t>(high));
      if (m % 2 == 0 || (j == 0 && m % 10 != 5)) continue;
      const double v = std::ldexp(static_cast<double>(m), -j);
      for (const double scaled : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)}) {
        if (Real6::FromDouble(scaled).ToDouble() != scaled) continue;
        ++ties;
        ASSERT_TRUE(SameText(scaled));
      }
    }
  }
  EXPECT_GT(ties, 1000);

  // Ties of the layout: n significant digits ending in 5, for n = 1..12, at
  // every decade, and the reals on both sides of each.
  for (int digits = 1; digits <= 12; ++digits) {
    for (int decade = -39; decade <= 38; ++decade) {
      std::uint64_t n = 5;
      for (int d = 1; d < digits; ++d) n += (random() % 10) * static_cast<std::uint64_t>(std::pow(10.0, d));
      if (digits > 1 && n < static_cast<std::uint64_t>(std::pow(10.0, digits - 1))) n += static_cast<std::uint64_t>(std::pow(10.0, digits - 1));
      const std::string text = std::to_string(n) + "E" + std::to_string(decade);
      Real6 value;
      if (!TextToReal(text, value) || value.ToDouble() == 0.0) continue;  // beyond the range
      const double v = value.ToDouble();
      const double ulp = std::ldexp(1.0, std::ilogb(v) - 39);
      for (const double near : {v, v - ulp, v + ulp}) ASSERT_TRUE(SameText(Real6::FromDouble(near).ToDouble()));
    }
  }

  // Beside every power of ten, including the ends of the integer path.
  for (int decade = -39; decade <= 38; ++decade) {
    Real6 value;
    if (!TextToReal("1E" + std::to_string(decade), value) || value.ToDouble() == 0.0) continue;
    const double v = value.ToDouble();
    const double ulp = std::ldexp(1.0, std::ilogb(v) - 39);
    for (int k = -40; k <= 40; ++k) ASSERT_TRUE(SameText(Real6::FromDouble(v + k * ulp).ToDouble()));
    // 9.99999999999_5 and its neighbours round up to the next decade.
    if (TextToReal("9.999999999995E" + std::to_string(decade - 1), value)) {
      for (int k = -3; k <= 3; ++k) ASSERT_TRUE(SameText(Real6::FromDouble(value.ToDouble() + k * ulp / 8).ToDouble()));
    }
  }
}

}  // namespace
}  // namespace vimra::platform
