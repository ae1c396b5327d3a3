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
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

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
extern std::uint8_t RealFaultCode;

class Real6 {
 public:
  constexpr Real6() = default;

  // Rounds to the nearest 40-bit mantissa; magnitudes below the smallest
  // 6-byte real become 0, magnitudes above the largest record OverflowFault
  // and give the largest real of that sign.
  static Real6 FromDouble(double value);
  static Real6 FromInt(std::int32_t value) { return FromDouble(value); }
  double ToDouble() const { return value_; }

  static Real6 FromBytes(const std::array<std::uint8_t, 6>& bytes);
  std::array<std::uint8_t, 6> ToBytes() const;

  bool IsZero() const { return value_ == 0.0; }

  friend Real6 operator+(Real6 a, Real6 b);
  friend Real6 operator-(Real6 a, Real6 b);
  friend Real6 operator*(Real6 a, Real6 b);
  friend Real6 operator/(Real6 a, Real6 b);  // b = 0: DivisionFault, result 0
  friend Real6 operator-(Real6 a) { return a.value_ == 0.0 ? Real6() : Real6(-a.value_); }

  friend bool operator==(Real6 a, Real6 b) { return a.value_ == b.value_; }
  friend std::partial_ordering operator<=>(Real6 a, Real6 b) { return a.value_ <=> b.value_; }

 private:
  explicit constexpr Real6(double exact) : value_(exact) {}
  double value_ = 0.0;
};

// The largest and smallest magnitudes the format holds.
Real6 MaxReal6();
Real6 MinReal6();

Real6 Abs(Real6 x);
Real6 Int(Real6 x);    // whole part, cut towards zero (Int(-2.5) = -2)
Real6 Frac(Real6 x);   // x - Int(x)

// Conversions to a 32-bit whole number; false when the result does not fit
// (the out value is then left alone).
bool Trunc(Real6 x, std::int32_t& out);   // towards zero
bool Round(Real6 x, std::int32_t& out);   // nearest, halves away from zero

Real6 Sin(Real6 x);
Real6 Cos(Real6 x);
Real6 ArcTan(Real6 x);
Real6 Ln(Real6 x);     // x <= 0: LogarithmFault, result 0
Real6 Exp(Real6 x);    // overflow: ExpOverflowFault, result the largest real
Real6 Sqrt(Real6 x);   // x < 0: SquareRootFault, result 0

// Uniform 0 <= r < 1. Randomize seeds from the time of day.
Real6 Random();
void Randomize();
void SetRandomSeed(std::uint32_t seed);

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
