// The 6-byte real every model value is made of.
//
// Byte 0 is the exponent biased by 129 (0 means zero), bytes 1-5 hold the
// mantissa from least to most significant byte with a hidden leading 1, and
// the top bit of byte 5 is the sign. That is 40 significant bits, about 11-12
// decimal digits, over roughly 2.9E-39 .. 1.7E38.
//
// A Real6 keeps its value in a double that is always exactly representable in
// the 6-byte format, so the byte conversion is exact both ways and arithmetic
// is a double operation followed by rounding to 40 bits. Zero is always +0.
//
// The five arithmetic faults never end the program: the operation records its
// kind in RealFaultCode and returns a harmless value; whoever runs a model
// looks at the code after each step of work.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__EMSCRIPTEN__)
#include "platform/web/compat.h"  // std::bit_cast
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vimra::platform {

enum RealFault : std::uint8_t {
  NoFault = 0,
  LogarithmFault = 1,      // logarithm of a number <= 0
  SquareRootFault = 2,     // square root of a negative number
  DivisionFault = 3,       // division by zero
  OverflowFault = 4,       // overflow of + - * /
  ExpOverflowFault = 5,    // overflow of the exponential
};

// The kind of the last fault, NoFault until one happens. Cleared by its users.
// One word, as a processor's status word is: the operators are plain values
// with nowhere else to put it. A model run swaps its own word in and out at
// each of its entry points, so that runs side by side keep theirs apart.
extern std::uint8_t RealFaultCode;

// The rounding of a double result to the format, inline (and forced so,
// where the compiler would rather not) because every operation of a running
// model goes through it.
namespace real6_rounding {

// A double carries 52 stored mantissa bits, the format 39: the low 13 bits of
// a double's pattern are the ones that must go.
inline constexpr int DroppedBits = 13;
inline constexpr std::uint64_t DroppedMask = (std::uint64_t{1} << DroppedBits) - 1;
inline constexpr std::uint64_t Halfway = std::uint64_t{1} << (DroppedBits - 1);
inline constexpr double Largest = 0x1.fffffffffep126;  // exponent byte 255, all mantissa bits 1
inline constexpr double Smallest = 0x1p-128;           // exponent byte 1, mantissa 0

// Every look at a double's pattern goes through these two.
[[gnu::always_inline]] inline std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
[[gnu::always_inline]] inline double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

[[gnu::always_inline]] inline bool OnHalfway(double x) { return (Bits(x) & DroppedMask) == Halfway; }

// Nearest 40-bit mantissa, ties to even. Working on the pattern lets a carry
// out of the mantissa step the exponent on its own, and it costs no more than
// an add and a mask. x must be finite.
[[gnu::always_inline]] inline double Round40(double x) {
  std::uint64_t bits = Bits(x);
  bits += (Halfway - 1) + ((bits >> DroppedBits) & 1);
  bits &= ~DroppedMask;
  return FromBits(bits);
}

// Whether a result lies within a binade of either end of the range, where
// its rounding may take it out. Tested on the unrounded result, so it waits
// for nothing the rounding makes.
[[gnu::always_inline]] inline bool OutOfRange(double unrounded) {
  const std::uint64_t exponent = (Bits(unrounded) >> 52) & 0x7FF;
  return exponent - 896 > 1148 - 896;
}

// Whether the quick rounding below may not give the operation's result: the
// dropped bits read exactly one half (only the exact result can tell the
// side, or the tie), or the result is near an end of the range.
// Both tests are made and joined without a branch between them: one branch,
// almost never taken, is all the common path pays.
[[gnu::always_inline]] inline bool NeedsCare(double unrounded) {
  return (unsigned{OnHalfway(unrounded)} | unsigned{OutOfRange(unrounded)}) != 0;
}

// The nearest 40-bit mantissa of a double that is not on a halfway point,
// well inside the range: no tie to settle, so an add and a mask. They are
// made in the vector unit where there is one, as the value already lives
// there: a trip through the integer registers and back would double the
// rounding's part of every dependent operation.
[[gnu::always_inline]] inline double RoundOffHalfway(double x) {
#if defined(__SSE2__)
  __m128i v = _mm_castpd_si128(_mm_set_sd(x));
  v = _mm_add_epi64(v, _mm_set1_epi64x(static_cast<long long>(Halfway)));
  v = _mm_and_si128(v, _mm_set1_epi64x(static_cast<long long>(~DroppedMask)));
  return _mm_cvtsd_f64(_mm_castsi128_pd(v));
#else
  return FromBits((Bits(x) + Halfway) & ~DroppedMask);
#endif
}

// Round40 in the vector unit, for a sum: two operands near each other in
// size add exactly in a double, so a sum on a halfway point is most often a
// true tie, and settling it here costs less than the branch would.
[[gnu::always_inline]] inline double Round40Even(double x) {
#if defined(__SSE2__)
  const __m128i v = _mm_castpd_si128(_mm_set_sd(x));
  const __m128i even = _mm_and_si128(_mm_srli_epi64(v, DroppedBits), _mm_set1_epi64x(1));
  const __m128i up = _mm_add_epi64(v, _mm_add_epi64(even, _mm_set1_epi64x(static_cast<long long>(Halfway - 1))));
  return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_and_si128(up, _mm_set1_epi64x(static_cast<long long>(~DroppedMask)))));
#else
  return Round40(x);
#endif
}

// A rounded result of + - * / brought into the range: too small becomes +0,
// too large is the overflow fault and the largest real of its sign.
[[gnu::always_inline]] inline double Settle(double rounded) {
  // Exponent fields 895..1149 are exactly the magnitudes of the format; one
  // unsigned comparison keeps the usual case to a few instructions.
  const std::uint64_t exponent = (Bits(rounded) >> 52) & 0x7FF;
  if (exponent - 895 <= 1149 - 895) return rounded;
  const double magnitude = std::fabs(rounded);
  if (magnitude < Smallest) return 0.0;
  if (magnitude > Largest) {
    RealFaultCode = OverflowFault;
    return std::copysign(Largest, rounded);
  }
  return rounded;
}

}  // namespace real6_rounding

class Real6 {
 public:
  constexpr Real6() = default;

  // Rounds to the nearest 40-bit mantissa; magnitudes below the smallest
  // 6-byte real become 0, magnitudes above the largest record OverflowFault
  // and give the largest real of that sign.
  static Real6 FromDouble(double value);
  static Real6 FromInt(std::int32_t value) { return FromDouble(value); }
  // A value the format holds exactly, made by the compiler: constants that
  // need no rounding at run time and no writable storage.
  static consteval Real6 Exact(double value) {
    if (!HoldsExactly(value)) throw "not a 6-byte real";
    return Real6(value);
  }
  double ToDouble() const { return value_; }

  static Real6 FromBytes(const std::array<std::uint8_t, 6>& bytes);
  std::array<std::uint8_t, 6> ToBytes() const;

  bool IsZero() const { return value_ == 0.0; }

  // The double result is off the exact one by at most half a unit of the
  // double, so rounding it gives the exact result's rounding, except when it
  // lands on a 40-bit halfway point: only then is the error worked out.
  [[gnu::always_inline]] friend Real6 operator+(Real6 a, Real6 b) {
    const double sum = a.value_ + b.value_;
    // The sum is exact when each operand comes back from it: for the larger
    // operand a, sum - a is exact whatever the sum, so it is b just when
    // nothing was lost. A tie of an exact sum is a true tie, which
    // Round40Even settles; only an inexact sum on a halfway point needs its
    // error worked out.
    const bool exact = (sum - a.value_ == b.value_) & (sum - b.value_ == a.value_);
    if (((unsigned{real6_rounding::OnHalfway(sum)} & unsigned{!exact}) | unsigned{real6_rounding::OutOfRange(sum)}) != 0)
        [[unlikely]]
      return SumWithCare(a, b, sum);
    return Real6(real6_rounding::Round40Even(sum));
  }
  [[gnu::always_inline]] friend Real6 operator-(Real6 a, Real6 b) { return a + (-b); }
  [[gnu::always_inline]] friend Real6 operator*(Real6 a, Real6 b) {
    const double product = a.value_ * b.value_;
    if (real6_rounding::NeedsCare(product)) [[unlikely]] return ProductWithCare(a, b, product);
    return Real6(real6_rounding::RoundOffHalfway(product));
  }
  // b = 0: DivisionFault, result 0.
  [[gnu::always_inline]] friend Real6 operator/(Real6 a, Real6 b) {
    if (b.value_ == 0.0) return DivisionByZero();
    const double quotient = a.value_ / b.value_;
    if (real6_rounding::NeedsCare(quotient)) [[unlikely]] return QuotientWithCare(a, b, quotient);
    return Real6(real6_rounding::RoundOffHalfway(quotient));
  }
  // x times a power of two (of either sign): the product is exact, so only
  // the range is settled, and the result is the operator's own.
  [[gnu::always_inline]] friend Real6 ScaleExact(Real6 x, double powerOfTwo) {
    return Real6(real6_rounding::Settle(x.value_ * powerOfTwo));
  }
  friend Real6 operator-(Real6 a) { return a.value_ == 0.0 ? Real6() : Real6(-a.value_); }
  friend Real6 Abs(Real6 x) { return Real6(std::fabs(x.value_)); }

  friend bool operator==(Real6 a, Real6 b) { return a.value_ == b.value_; }
  friend std::partial_ordering operator<=>(Real6 a, Real6 b) { return a.value_ <=> b.value_; }

 private:
  explicit constexpr Real6(double exact) : value_(exact) {}
  static consteval bool HoldsExactly(double value) {
    if (value == 0.0) return true;
    double m = value < 0 ? -value : value;
    if (m < real6_rounding::Smallest || m > real6_rounding::Largest) return false;
    while (m >= 0x1p40) m /= 2;
    while (m < 0x1p39) m *= 2;
    return m == static_cast<double>(static_cast<std::int64_t>(m));
  }
  // The rare results NeedsCare picks out, rounded as the exact result says
  // and brought into the range.
  static Real6 SumWithCare(Real6 a, Real6 b, double sum);
  static Real6 ProductWithCare(Real6 a, Real6 b, double product);
  static Real6 QuotientWithCare(Real6 a, Real6 b, double quotient);
  static Real6 DivisionByZero();
  double value_ = 0.0;
};

Real6 Abs(Real6 x);
Real6 ScaleExact(Real6 x, double powerOfTwo);

// The largest and smallest magnitudes the format holds.
Real6 MaxReal6();
Real6 MinReal6();

Real6 Int(Real6 x);    // whole part, cut towards zero (Int(-2.5) = -2)
Real6 Frac(Real6 x);   // x - Int(x)

// Conversions to a 32-bit whole number; false when the result does not fit
// (the out value is then left alone).
bool Trunc(Real6 x, std::int32_t& out);   // towards zero
bool Round(Real6 x, std::int32_t& out);   // nearest, halves away from zero

// The nearest 6-byte real to the long double function's value, which the
// double function settles in almost every call.
Real6 Sin(Real6 x);
Real6 Cos(Real6 x);
Real6 ArcTan(Real6 x);
Real6 Ln(Real6 x);     // x <= 0: LogarithmFault, result 0
Real6 Exp(Real6 x);    // overflow: ExpOverflowFault, result the largest real
Real6 Sqrt(Real6 x);   // x < 0: SquareRootFault, result 0

// The same functions worked out in long double and rounded once to 40 bits,
// faults and all: what the ones above give in every case, and what they turn
// to where the double value cannot tell.
namespace real6_wide {
Real6 Sin(Real6 x);
Real6 Cos(Real6 x);
Real6 ArcTan(Real6 x);
Real6 Ln(Real6 x);
Real6 Exp(Real6 x);
}  // namespace real6_wide

// Uniform 0 <= r < 1, the next of the sequence whose state is given: each
// model keeps its own. ClockSeed starts one from the time of day.
Real6 Random(std::uint32_t& state);
std::uint32_t ClockSeed();

// The standard decimal conversion of text to a real: leading blanks, an
// optional sign, digits with an optional point, an optional exponent (E or e,
// optional sign, digits). At least one digit before the exponent. Anything
// left over, an empty text or a value beyond the range fails (value untouched).
bool TextToReal(std::string_view text, Real6& value);

// Fixed-point text with the given number of decimals, right-aligned in width
// characters (never cut). Digits beyond the twelfth significant one print as
// 0, as the format carries no more.
std::string RealToFixed(Real6 value, int width, int decimals);

// Scientific text: a blank or '-', one digit, '.', d decimals, 'E', a sign and
// two exponent digits, right-aligned in width characters, where
// d = clamp(width - 7, 1, 10). RealToScientific(1, 17) is " 1.0000000000E+00".
std::string RealToScientific(Real6 value, int width);

}  // namespace vimra::platform
