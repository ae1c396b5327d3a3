// The 6-byte real's + - * / as they were first written, kept whole and on
// their own, to hold the quicker rounding of real6.h against; the operands
// and function arguments that try it hardest, and the functions held against
// their long double path. Shared by the differential tests and the
// comparison tool in bench/.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/real6.h"

namespace vimra::platform::reference {

struct Result {
  double value;
  std::uint8_t fault;  // the RealFault the operation records, NoFault none
};

inline constexpr std::uint64_t Mask = (std::uint64_t{1} << 13) - 1;
inline constexpr std::uint64_t Half = std::uint64_t{1} << 12;
inline constexpr double Largest = 0x1.fffffffffep126;
inline constexpr double Smallest = 0x1p-128;

inline bool OnHalfway(double x) { return (std::bit_cast<std::uint64_t>(x) & Mask) == Half; }

inline double Round40(double x) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  bits += (Half - 1) + ((bits >> 13) & 1);
  bits &= ~Mask;
  return std::bit_cast<double>(bits);
}

inline double Round40Halfway(double x, double rest) {
  if (rest == 0.0) return Round40(x);
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  bits = (rest > 0.0) == (x > 0.0) ? bits + 1 : bits - 1;
  return Round40(std::bit_cast<double>(bits));
}

inline Result Settle(double rounded) {
  const double magnitude = std::fabs(rounded);
  if (magnitude < Smallest) return {0.0, NoFault};
  if (magnitude > Largest) return {std::copysign(Largest, rounded), OverflowFault};
  return {rounded, NoFault};
}

inline Result Add(double a, double b) {
  const double sum = a + b;
  if (!OnHalfway(sum)) return Settle(Round40(sum));
  const double bPart = sum - a;
  const double rest = (a - (sum - bPart)) + (b - bPart);
  return Settle(Round40Halfway(sum, rest));
}

inline Result Subtract(double a, double b) { return Add(a, b == 0.0 ? 0.0 : -b); }

inline Result Multiply(double a, double b) {
  const double product = a * b;
  if (!OnHalfway(product)) return Settle(Round40(product));
  return Settle(Round40Halfway(product, std::fma(a, b, -product)));
}

inline Result Divide(double a, double b) {
  if (b == 0.0) return {0.0, DivisionFault};
  const double quotient = a / b;
  if (!OnHalfway(quotient)) return Settle(Round40(quotient));
  const double remainder = std::fma(-quotient, b, a);
  const double rest = remainder == 0.0 ? 0.0 : ((remainder > 0.0) == (b > 0.0) ? 1.0 : -1.0);
  return Settle(Round40Halfway(quotient, rest));
}

// A 6-byte real from its parts: exponent byte 1..255, 39 fraction bits.
inline Real6 Make(bool negative, int exponentByte, std::uint64_t fraction) {
  std::array<std::uint8_t, 6> bytes{};
  bytes[0] = static_cast<std::uint8_t>(exponentByte);
  const std::uint64_t mantissa = (std::uint64_t{negative} << 39) | (fraction & ((std::uint64_t{1} << 39) - 1));
  for (int i = 1; i <= 5; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mantissa >> (8 * (i - 1)));
  return Real6::FromBytes(bytes);
}

// Operand pairs that find the rounding's weak places: exponents close
// together (true ties of sums), mantissas with few bits (exact products
// and ties), the ends of the range, and anything at all.
class PairSource {
 public:
  explicit PairSource(std::uint64_t seed) : random_(seed) {}

  void Next(Real6& a, Real6& b) {
    const std::uint64_t r = random_();
    const int aExponent = Exponent(r);
    a = Make(r & 1, aExponent, Fraction());
    int bExponent;
    switch ((r >> 8) & 3) {
      case 0: bExponent = Exponent(r >> 16); break;
      case 1: bExponent = std::clamp(aExponent + static_cast<int>((r >> 16) % 31) - 15, 1, 255); break;
      case 2: bExponent = std::clamp(256 - aExponent + static_cast<int>((r >> 16) % 5) - 2, 1, 255); break;
      default: bExponent = std::clamp(aExponent - static_cast<int>((r >> 16) % 60), 1, 255); break;
    }
    b = ((r >> 24) & 63) == 0 ? Real6() : Make((r >> 2) & 1, bExponent, Fraction());
  }

 private:
  // Mostly the middle of the range, often its ends.
  int Exponent(std::uint64_t r) {
    switch ((r >> 4) & 7) {
      case 0: return 1 + static_cast<int>((r >> 40) % 6);
      case 1: return 250 + static_cast<int>((r >> 40) % 6);
      default: return 1 + static_cast<int>((r >> 40) % 255);
    }
  }

  std::uint64_t Fraction() {
    const std::uint64_t bits = random_();
    // Keep 0..39 leading bits: short mantissas make exact results and ties.
    const int kept = static_cast<int>(bits >> 58) % 40;
    const std::uint64_t fraction = random_() & ((std::uint64_t{1} << 39) - 1);
    return kept >= 39 ? fraction : fraction & ~((std::uint64_t{1} << (39 - kept)) - 1);
  }

  std::mt19937_64 random_;
};

// One pair through the four operations both ways; false at the first
// difference in value or fault.
inline bool SameResults(Real6 a, Real6 b) {
  using Operation = Result (*)(double, double);
  const Operation reference[] = {Add, Subtract, Multiply, Divide};
  for (int k = 0; k < 4; ++k) {
    RealFaultCode = NoFault;
    const Real6 result = k == 0 ? a + b : k == 1 ? a - b : k == 2 ? a * b : a / b;
    const Result expected = reference[k](a.ToDouble(), b.ToDouble());
    const double got = result.ToDouble();
    if (std::memcmp(&got, &expected.value, sizeof got) != 0 || RealFaultCode != expected.fault) return false;
  }
  RealFaultCode = NoFault;
  return true;
}

// The functions with a quick path, each beside the long double path it must
// match.
struct Function {
  const char* name;
  Real6 (*quick)(Real6);
  Real6 (*wide)(Real6);
  double (*inDouble)(double);  // what the quick path starts from
};

inline const Function Functions[] = {
    {"Sin", Sin, real6_wide::Sin, [](double x) { return std::sin(x); }},
    {"Cos", Cos, real6_wide::Cos, [](double x) { return std::cos(x); }},
    {"ArcTan", ArcTan, real6_wide::ArcTan, [](double x) { return std::atan(x); }},
    {"Ln", Ln, real6_wide::Ln, [](double x) { return std::log(x); }},
    {"Exp", Exp, real6_wide::Exp, [](double x) { return std::exp(x); }},
};

// f(x) both ways, the same in every bit and in the fault recorded.
inline bool SameFunctionResult(const Function& f, Real6 x) {
  RealFaultCode = NoFault;
  const double quick = f.quick(x).ToDouble();
  const std::uint8_t quickFault = RealFaultCode;
  RealFaultCode = NoFault;
  const double wide = f.wide(x).ToDouble();
  const bool same = std::memcmp(&quick, &wide, sizeof quick) == 0 && quickFault == RealFaultCode;
  RealFaultCode = NoFault;
  return same;
}

// How far the double value of f(x) lies from a 40-bit halfway point, in
// units of the double: the quick path's window is judged by this.
inline std::uint64_t DistanceFromHalfway(double value) {
  const std::uint64_t dropped = std::bit_cast<std::uint64_t>(value) & Mask;
  return dropped > Half ? dropped - Half : Half - dropped;
}

// Function arguments where the results change their nature: the whole range
// of the format, the middle where models live, the range of the exponential
// and both its ends, near 1 (logarithms near 0), near the zeros and peaks of
// sine and cosine, and mantissas of few bits.
class ArgumentSource {
 public:
  explicit ArgumentSource(std::uint64_t seed) : random_(seed) {}

  Real6 Next() {
    const std::uint64_t r = random_();
    const bool negative = r & 1;
    const double sign = negative ? -1.0 : 1.0;
    const std::uint64_t fraction = random_() & ((std::uint64_t{1} << 39) - 1);
    const double unit = static_cast<double>(random_() >> 11) * 0x1p-53;  // 0 <= unit < 1
    switch ((r >> 1) % 8) {
      case 0: return Make(negative, 1 + static_cast<int>((r >> 8) % 255), fraction);
      case 1: return Make(negative, 129 - 30 + static_cast<int>((r >> 8) % 61), fraction);
      case 2: return Real6::FromDouble(sign * 90.0 * unit);
      case 3: {
        // Within a few units of the two ends of the exponential.
        const double end = negative ? -88.72283905206835 : 88.02969193111305;
        return Real6::FromDouble(end + (unit - 0.5) * 1E-9);
      }
      case 4: return Real6::FromDouble(1.0 + sign * std::ldexp(unit, -static_cast<int>((r >> 8) % 40)));
      case 5: {
        // A multiple of pi/2, a few units of the 40-bit argument aside.
        const double k = static_cast<double>((r >> 8) % 1000000);
        const Real6 point = Real6::FromDouble(sign * k * 1.5707963267948966);
        const int exponent = std::max(std::ilogb(point.ToDouble()), -100);
        return Real6::FromDouble(point.ToDouble() + std::ldexp(static_cast<double>(static_cast<int>((r >> 32) % 9) - 4), exponent - 39));
      }
      case 6: {
        const int kept = static_cast<int>((r >> 8) % 12);
        return Make(negative, 129 - 8 + static_cast<int>((r >> 16) % 24), fraction & ~((std::uint64_t{1} << (39 - kept)) - 1));
      }
      default: {
        // Near either end of the format: tiny sines and arctangents, logarithms of the extremes.
        const int exponent = (r >> 8) & 1 ? 1 + static_cast<int>((r >> 16) % 6) : 250 + static_cast<int>((r >> 16) % 6);
        return Make(negative, exponent, fraction);
      }
    }
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace vimra::platform::reference
