#include "platform/real6.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#if defined(__EMSCRIPTEN__)
#include "platform/web/compat.h"  // the decimal text of a double
#endif

#include "platform/dos.h"

namespace vimra::platform {

std::uint8_t RealFaultCode = NoFault;

namespace {

using real6_rounding::DroppedBits;
using real6_rounding::OnHalfway;
using real6_rounding::Round40;
using real6_rounding::Settle;
constexpr double kLargest = real6_rounding::Largest;
constexpr double kSmallest = real6_rounding::Smallest;

// Exponent byte minus the exponent field of the same value as a double.
constexpr int kExponentShift = 1023 - 129;

// A width or a number of decimals written in a model can be any number. No
// line shows more than 255 characters, and the bound keeps a wild request from
// asking for gigabytes.
constexpr int kLongestText = 255;

// x is a double result whose dropped bits read exactly one half, and the
// exact result is x + rest, where only the sign of rest counts. An exact tie
// goes to even; otherwise stepping one unit of the double towards the exact
// value takes the tie off and lets Round40 choose.
double Round40Halfway(double x, double rest) {
  if (rest == 0.0) return Round40(x);
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const bool away = (rest > 0.0) == (x > 0.0);
  bits = away ? bits + 1 : bits - 1;
  return Round40(std::bit_cast<double>(bits));
}

// The rounding of a long double result, straight to 40 bits: going through a
// double first could round twice.
double Round40(long double x) {
  // Far outside the format either way (an exponential can get there); the
  // caller only needs the side, and a double may not hold the value itself.
  const double infinity = std::numeric_limits<double>::infinity();
  if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) > 0x1p200L) return std::signbit(x) ? -infinity : infinity;
  if (std::fabs(x) < 0x1p-200L) return 0.0;
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);
  const long double whole = std::nearbyint(std::ldexp(fraction, 40));
  return static_cast<double>(std::ldexp(whole, exponent - 40));
}

// For the functions whose results cannot overflow: only the small end and the
// sign of zero need care.
Real6 SettleQuiet(double rounded) {
  return Real6::FromDouble(std::fabs(rounded) < kSmallest ? 0.0 : rounded);
}

}  // namespace

// --- conversions ------------------------------------------------------------

Real6 Real6::FromDouble(double value) {
  // NaN has no sign worth keeping and no size; it counts as an overflow, as
  // the nearest thing the format can report, and gives 0 so that nothing
  // downstream grows from it.
  if (std::isnan(value)) {
    RealFaultCode = OverflowFault;
    return Real6();
  }
  if (std::isinf(value)) {
    RealFaultCode = OverflowFault;
    return Real6(std::copysign(kLargest, value));
  }
  return Real6(Settle(Round40(value)));
}

Real6 Real6::FromBytes(const std::array<std::uint8_t, 6>& bytes) {
  if (bytes[0] == 0) return Real6();
  std::uint64_t mantissa = 0;
  for (int i = 5; i >= 1; --i) mantissa = (mantissa << 8) | bytes[i];
  const std::uint64_t sign = (mantissa >> 39) & 1;
  const std::uint64_t fraction = mantissa & ((std::uint64_t{1} << 39) - 1);
  const std::uint64_t exponent = std::uint64_t{bytes[0]} + kExponentShift;
  return Real6(std::bit_cast<double>((sign << 63) | (exponent << 52) | (fraction << DroppedBits)));
}

std::array<std::uint8_t, 6> Real6::ToBytes() const {
  std::array<std::uint8_t, 6> bytes{};
  if (value_ == 0.0) return bytes;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value_);
  const std::uint64_t sign = bits >> 63;
  const std::uint64_t exponent = ((bits >> 52) & 0x7FF) - kExponentShift;
  const std::uint64_t mantissa = (sign << 39) | ((bits & ((std::uint64_t{1} << 52) - 1)) >> DroppedBits);
  bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * (i - 1)));
  return bytes;
}

namespace {

// The error of the double product of x and y, exactly: x * y is that product
// plus it. Split at 26 bits (rounded, so that the lower part has 26 bits with
// its sign), every partial product is exact, and Dekker's sum of them is the
// error. It does without a fused multiply-add, which the browser's machine
// lacks and its C library works out in integers, at twenty times the cost;
// as every partial product is exact, a compiler that fuses them anyway
// changes nothing.
double SplitHigh(double x) {
  constexpr std::uint64_t lowBits = (std::uint64_t{1} << 27) - 1;
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) + (lowBits + 1) / 2) & ~lowBits);
}

double ProductError(double x, double y, double product) {
  const double xHigh = SplitHigh(x), xLow = x - xHigh;
  const double yHigh = SplitHigh(y), yLow = y - yHigh;
  return ((xHigh * yHigh - product) + xHigh * yLow + xLow * yHigh) + xLow * yLow;
}

// The rounded product, out of line: a compiler that fuses a multiply with
// an add could otherwise fuse it with a subtraction that needs it rounded.
[[gnu::noinline]] double RoundedProduct(double x, double y) { return x * y; }

}  // namespace

// --- arithmetic -------------------------------------------------------------
//
// Every operand has 40 bits and lies well inside the double range, so the
// double operation never overflows and is off the exact result by at most
// half a unit of the double. Rounding that to 40 bits gives the same answer as
// rounding the exact result, except when the double lands exactly on a 40-bit
// halfway point; only then is the error of the operation worked out (exactly,
// with the usual two-sum and fused multiply-add identities) to decide the
// side. That keeps the common path to one operation, an add and a mask, and
// the result is always the nearest 40-bit value, which a wider intermediate
// (rounded once to its own width and once more to 40 bits) cannot promise.

Real6 Real6::SumWithCare(Real6 a, Real6 b, double sum) {
  if (!OnHalfway(sum)) return Real6(Settle(Round40(sum)));
  const double bPart = sum - a.value_;
  const double rest = (a.value_ - (sum - bPart)) + (b.value_ - bPart);
  return Real6(Settle(Round40Halfway(sum, rest)));
}

Real6 Real6::ProductWithCare(Real6 a, Real6 b, double product) {
  if (!OnHalfway(product)) return Real6(Settle(Round40(product)));
  const double rest = ProductError(a.value_, b.value_, product);
  return Real6(Settle(Round40Halfway(product, rest)));
}

Real6 Real6::QuotientWithCare(Real6 a, Real6 b, double quotient) {
  if (!OnHalfway(quotient)) return Real6(Settle(Round40(quotient)));
  // The sign of a - quotient * b over the sign of b tells on which side of
  // the double quotient the exact one lies. The double product is so near a
  // that a less it is exact, so the remainder keeps its sign and its zero.
  const double product = RoundedProduct(quotient, b.value_);
  const double remainder = (a.value_ - product) - ProductError(quotient, b.value_, product);
  const double rest = remainder == 0.0 ? 0.0 : ((remainder > 0.0) == (b.value_ > 0.0) ? 1.0 : -1.0);
  return Real6(Settle(Round40Halfway(quotient, rest)));
}

Real6 Real6::DivisionByZero() {
  RealFaultCode = DivisionFault;
  return Real6();
}

Real6 MaxReal6() { return Real6::FromDouble(kLargest); }
Real6 MinReal6() { return Real6::FromDouble(kSmallest); }

// --- whole and fractional parts ---------------------------------------------
//
// These cut bits off a 40-bit value, so the results are exact and the
// rounding in FromDouble leaves them alone; it only turns -0 into +0.

Real6 Int(Real6 x) { return Real6::FromDouble(std::trunc(x.ToDouble())); }

Real6 Frac(Real6 x) { return Real6::FromDouble(x.ToDouble() - std::trunc(x.ToDouble())); }

namespace {

bool FitsInt32(double whole) { return whole >= -2147483648.0 && whole <= 2147483647.0; }

}  // namespace

bool Trunc(Real6 x, std::int32_t& out) {
  const double whole = std::trunc(x.ToDouble());
  if (!FitsInt32(whole)) return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

bool Round(Real6 x, std::int32_t& out) {
  const double whole = std::round(x.ToDouble());
  if (!FitsInt32(whole)) return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

// --- functions --------------------------------------------------------------
//
// Worked out in long double and rounded once to 40 bits, so the result is the
// nearest 6-byte real to a value good to about 64 bits.

Real6 real6_wide::Sin(Real6 x) { return SettleQuiet(Round40(std::sin(static_cast<long double>(x.ToDouble())))); }

Real6 real6_wide::Cos(Real6 x) { return SettleQuiet(Round40(std::cos(static_cast<long double>(x.ToDouble())))); }

Real6 real6_wide::ArcTan(Real6 x) {
  return SettleQuiet(Round40(std::atan(static_cast<long double>(x.ToDouble()))));
}

Real6 real6_wide::Ln(Real6 x) {
  if (x.ToDouble() <= 0.0) {
    RealFaultCode = LogarithmFault;
    return Real6();
  }
  return SettleQuiet(Round40(std::log(static_cast<long double>(x.ToDouble()))));
}

Real6 real6_wide::Exp(Real6 x) {
  const double rounded = Round40(std::exp(static_cast<long double>(x.ToDouble())));
  if (rounded > kLargest) {
    RealFaultCode = ExpOverflowFault;
    return MaxReal6();
  }
  return SettleQuiet(rounded);
}

// The same results from the double functions, many times quicker (and more
// so in the browser, where long double is done in software).
//
// We take the double value d and the long double value L each to be within 4
// units of the double of the true value: the C libraries we build with
// document their double functions within 1, and their long double ones
// within a couple of their own, far smaller units, or within 1 of the
// double's where they are the double functions underneath. Counted in units
// of d, an error can count twice where the true value lies across a power of
// two from d, so d and L are within 16 units of each other. When no 40-bit
// halfway point lies within kTieWindow = 32 units of d, none lies between d
// and L, and both round to the same 40-bit real; the dropped bits of d tell
// this alone, as the nearest halfway point across a power of two lies 2048
// units of d beyond it. The other values (65 of the 8192 patterns of the
// dropped bits, every exact tie among them) take the long double path.
//
// So do results near an end of the range (and zero, infinity or NaN from the
// double function): the long double path settles the overflow, the smallest
// real and the faults, and the quick path never meets them. And so do sines
// and cosines of arguments from 2^26 (6.7E7) on: reducing the argument is
// the costly part of the double functions there too, so little is gained,
// and it is where the libraries' bounds are least tried.

namespace {

constexpr std::uint64_t kTieWindow = 32;
constexpr double kQuickTrigLimit = 0x1p26;

[[gnu::always_inline]] inline bool NeedsWidePath(double value) {
  const std::uint64_t dropped = real6_rounding::Bits(value) & real6_rounding::DroppedMask;
  return (unsigned{dropped - (real6_rounding::Halfway - kTieWindow) <= 2 * kTieWindow} |
          unsigned{real6_rounding::OutOfRange(value)}) != 0;
}

// value is the double function's result for x, wide its long double twin.
[[gnu::always_inline]] inline Real6 SettleFunction(double value, Real6 (*wide)(Real6), Real6 x) {
  if (NeedsWidePath(value)) [[unlikely]] return wide(x);
  return Real6::FromDouble(value);
}

}  // namespace

Real6 Sin(Real6 x) {
  const double v = x.ToDouble();
  if (std::fabs(v) >= kQuickTrigLimit) return real6_wide::Sin(x);
  return SettleFunction(std::sin(v), real6_wide::Sin, x);
}

Real6 Cos(Real6 x) {
  const double v = x.ToDouble();
  if (std::fabs(v) >= kQuickTrigLimit) return real6_wide::Cos(x);
  return SettleFunction(std::cos(v), real6_wide::Cos, x);
}

Real6 ArcTan(Real6 x) { return SettleFunction(std::atan(x.ToDouble()), real6_wide::ArcTan, x); }

// Zero and negative arguments are the long double path's, with its fault.
Real6 Ln(Real6 x) {
  const double v = x.ToDouble();
  if (v <= 0.0) return real6_wide::Ln(x);
  return SettleFunction(std::log(v), real6_wide::Ln, x);
}

Real6 Exp(Real6 x) { return SettleFunction(std::exp(x.ToDouble()), real6_wide::Exp, x); }

Real6 Sqrt(Real6 x) {
  const double v = x.ToDouble();
  if (v < 0.0) {
    RealFaultCode = SquareRootFault;
    return Real6();
  }
  // The double root is correctly rounded, so the same halfway care as in the
  // arithmetic makes the 40-bit root correctly rounded too.
  const double root = std::sqrt(v);
  if (!OnHalfway(root)) return SettleQuiet(Round40(root));
  const double square = RoundedProduct(root, root);
  return SettleQuiet(Round40Halfway(root, (v - square) - ProductError(root, root, square)));
}

// --- random numbers ---------------------------------------------------------
//
// A full-period 32-bit congruential step, its output passed through a
// xor-shift-multiply mix: the plain step has weak low bits and consecutive
// values that fall on few planes, which a model drawing pairs would show. The
// mix is a bijection, so every 32-bit value still comes exactly once a period.

namespace {

std::uint32_t NextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  std::uint32_t z = state;
  z ^= z >> 16;
  z *= 0x7FEB352Du;
  z ^= z >> 15;
  z *= 0x846CA68Bu;
  z ^= z >> 16;
  return z;
}

}  // namespace

std::uint32_t ClockSeed() {
  const TimeOfDay now = GetTime();
  return static_cast<std::uint32_t>(((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths);
}

// 32 random bits over 2^32 fit the 40-bit mantissa exactly.
Real6 Random(std::uint32_t& state) { return Real6::FromDouble(std::ldexp(static_cast<double>(NextRandom(state)), -32)); }

// --- text to real -----------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as its significant digits (no leading or trailing zeros)
// and the power of ten of the first one: value = d0.d1d2... x 10^lead.
struct DecimalDigits {
  std::string digits;
  long lead = 0;
};

// Magnitude order of two nonzero decimals.
int CompareDecimals(const DecimalDigits& a, const DecimalDigits& b) {
  if (a.lead != b.lead) return a.lead < b.lead ? -1 : 1;
  const int order = a.digits.compare(b.digits);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The exact decimal expansion of a positive double; every double has one of
// at most 767 significant digits.
DecimalDigits ExactDecimal(double x) {
  char buffer[832];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 800);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  DecimalDigits decimal;
  decimal.digits.push_back(text[0]);
  decimal.digits.append(text.substr(2, e - 2));
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), decimal.lead);
  return decimal;
}

}  // namespace

bool TextToReal(std::string_view text, Real6& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t numberStart = i;

  // The significant digits are kept on the way, for the rare halfway case
  // below and to tell a tiny value from a huge one when the double range
  // gives out.
  DecimalDigits decimal;
  long wholeDigits = 0;  // digits before the point, from the first significant one
  long zerosAfterPoint = 0;  // zeros between the point and the first significant digit
  std::size_t digitCount = 0;
  for (; i < n && IsDigit(text[i]); ++i, ++digitCount) {
    if (!decimal.digits.empty() || text[i] != '0') {
      decimal.digits.push_back(text[i]);
      ++wholeDigits;
    }
  }
  if (i < n && text[i] == '.') {
    for (++i; i < n && IsDigit(text[i]); ++i, ++digitCount) {
      if (decimal.digits.empty() && text[i] == '0') {
        ++zerosAfterPoint;
      } else {
        decimal.digits.push_back(text[i]);
      }
    }
  }
  if (digitCount == 0) return false;

  long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i == n || !IsDigit(text[i])) return false;
    // Held far beyond any useful size so that a long row of digits cannot
    // overflow it; the conversion itself sees the text as written.
    for (; i < n && IsDigit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 100000000L);
    if (exponentNegative) exponent = -exponent;
  }
  if (i != n) return false;

  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  decimal.lead = wholeDigits > 0 ? wholeDigits - 1 + exponent : -zerosAfterPoint - 1 + exponent;

  // from_chars reads the C form whatever locale the program runs in.
  double magnitude = 0.0;
  const auto [end, error] = std::from_chars(text.data() + numberStart, text.data() + n, magnitude);
  if (error == std::errc::result_out_of_range) {
    if (!decimal.digits.empty() && decimal.lead >= 0) return false;
    magnitude = 0.0;
  } else if (error != std::errc() || end != text.data() + n) {
    return false;
  }

  double rounded;
  if (decimal.digits.empty() || !OnHalfway(magnitude)) {
    rounded = Round40(magnitude);
  } else {
    // The double nearest the text lies on a 40-bit halfway point; the text
    // itself may be on it or to either side, and only its digits can tell.
    rounded = Round40Halfway(magnitude, CompareDecimals(decimal, ExactDecimal(magnitude)));
  }
  if (rounded > kLargest) return false;
  if (rounded < kSmallest) rounded = 0.0;
  value = Real6::FromDouble(negative ? -rounded : rounded);
  return true;
}

// --- real to text -----------------------------------------------------------

namespace {

// The value to the twelve significant digits the format carries, which is
// what both layouts start from: value = d0.d1...d11 x 10^exponent, where
// significand = d0d1...d11 as a number (0 for zero).
struct Decimal12 {
  std::uint64_t significand;
  int exponent;
  bool negative;
};

constexpr std::uint64_t kPowersOfTen[] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
    10000000000000000000u,
};
constexpr std::uint64_t kTwelveDigits = 1000000000000;  // the first thirteen-digit number

// The general conversion, through the library's correctly rounded text of
// the double (an exact tie goes to the even digit).
Decimal12 ToDecimal12ByText(double v) {
  char buffer[32];
  // to_chars, unlike printf, ignores the locale's decimal point.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, 11);
  Decimal12 decimal{};
  decimal.negative = v < 0.0;
  decimal.significand = static_cast<unsigned>(buffer[0] - '0');
  for (int i = 2; i < 13; ++i) decimal.significand = decimal.significand * 10 + static_cast<unsigned>(buffer[i] - '0');
  const char* exponentText = buffer + 14;  // past "d.ddddddddddde"
  if (*exponentText == '+') ++exponentText;
  std::from_chars(exponentText, result.ptr, decimal.exponent);
  return decimal;
}

// The same digits in integers, for 10^-8 <= |v| < 10^12, where every value
// of a table mostly lie: the 53-bit mantissa times the power of ten that
// brings the twelfth digit to the units place is exact in 128 bits, and the
// bits shifted out tell the rounding exactly. Answers false elsewhere.
bool ToDecimal12Exactly(double v, Decimal12& decimal) {
  __extension__ typedef unsigned __int128 Wide;
  const double magnitude = std::fabs(v);
  if (!(magnitude >= 1e-8 && magnitude < 1e12)) return false;
  const std::uint64_t bits = real6_rounding::Bits(magnitude);
  const int binaryExponent = static_cast<int>(bits >> 52) - 1023;  // never subnormal here
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 52 - binaryExponent;  // magnitude = mantissa / 2^shift, 12 <= shift <= 79
  // floor(log10) from the binary exponent, too small by at most one.
  int exponent = (binaryExponent * 78913) >> 18;
  if (exponent < -8) exponent = -8;
  Wide scaled = Wide{mantissa} * kPowersOfTen[11 - exponent];
  if ((scaled >> shift) >= kTwelveDigits) {
    ++exponent;
    scaled = Wide{mantissa} * kPowersOfTen[11 - exponent];
  }
  std::uint64_t significand = static_cast<std::uint64_t>(scaled >> shift);
  const Wide rest = scaled & ((Wide{1} << shift) - 1);
  const Wide half = Wide{1} << (shift - 1);
  if (rest > half || (rest == half && (significand & 1) != 0)) ++significand;
  if (significand == kTwelveDigits) {
    significand = kTwelveDigits / 10;
    ++exponent;
  }
  decimal.significand = significand;
  decimal.exponent = exponent;
  decimal.negative = v < 0.0;
  return true;
}

Decimal12 ToDecimal12(Real6 value) {
  const double v = value.ToDouble();
  Decimal12 decimal;
  if (ToDecimal12Exactly(v, decimal)) return decimal;
  return ToDecimal12ByText(v);
}

// Adds one to a row of decimal digits; a carry out of the front grows it.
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
  width = std::min(width, kLongestText);
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string RealToFixed(Real6 value, int width, int decimals) {
  decimals = std::clamp(decimals, 0, kLongestText);
  width = std::min(width, kLongestText);
  const Decimal12 decimal = ToDecimal12(value);

  // value x 10^decimals rounded to its units place: digit i of the twelve
  // stands at 10^(exponent - i), so the units place is digit `last`, and the
  // places past the twelfth digit print as zeros.
  const int last = decimal.exponent + decimals;
  const int zeros = std::max(last - 11, 0);
  std::uint64_t whole = decimal.significand;
  if (last < 11) {
    const int dropped = 11 - last;
    if (dropped > 12) {
      whole = 0;
    } else {
      // Halves away from zero: a 5 in the first dropped place rounds up
      // whatever follows it.
      whole /= kPowersOfTen[dropped - 1];
      whole = whole / 10 + (whole % 10 >= 5 ? 1 : 0);
    }
  }

  // Written from the back: the zeros, then the digits of whole, at least
  // decimals + 1 places in all, the point among them; then the sign and the
  // blanks. The longest is 12 digits and 282 zeros, a point and a sign.
  char text[320];
  char* const end = text + sizeof text;
  char* p = end;
  int places = 0;
  const auto put = [&](int digit) {
    if (places == decimals && decimals > 0) *--p = '.';
    *--p = static_cast<char>('0' + digit);
    ++places;
  };
  for (int i = 0; i < zeros; ++i) put(0);
  for (; whole != 0 || places <= decimals; whole /= 10) put(static_cast<int>(whole % 10));
  // A negative value keeps its sign even when it shows as zero: the text still
  // tells which side of zero it was on.
  if (decimal.negative) *--p = '-';
  const auto length = static_cast<std::size_t>(end - p);
  if (static_cast<int>(length) >= width) return std::string(p, end);
  std::string padded(static_cast<std::size_t>(width) - length, ' ');
  padded.append(p, length);
  return padded;
}

std::string RealToScientific(Real6 value, int width) {
  const int decimals = std::clamp(width - 7, 1, 10);
  const Decimal12 decimal = ToDecimal12(value);
  char twelve[12];
  std::uint64_t significand = decimal.significand;
  for (int i = 11; i >= 0; --i, significand /= 10) twelve[i] = static_cast<char>('0' + significand % 10);
  std::string digits(twelve, twelve + decimals + 1);
  int exponent = decimal.exponent;
  if (twelve[decimals + 1] >= '5') {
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

}  // namespace vimra::platform
