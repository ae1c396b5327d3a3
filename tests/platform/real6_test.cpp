/*
 * Checks the six-byte real type for byte layout, rounding, arithmetic, functions, random numbers
 * and text conversion. Arithmetic and square roots are judged by recomputing them on 128-bit
 * integers: a real is split into mantissa and exponent, the exact result is formed, and a single
 * rounding to 40 bits gives the expected double. The other functions are held against long double
 * results, and the conversions against tables of worked cases. The tests share one global,
 * RealFaultCode, which a successful operation leaves as it was, so it has to be cleared before an
 * operation whose fault is to be read.
 */
#include "platform/real6.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "real6_reference.h"

namespace vimra::platform {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

// Rounds to the format on the way in, so a literal such as 0.1 becomes the nearest real. A value
// outside the range also sets RealFaultCode, which matters where a test later expects NoFault.
Real6 R(double value) { return Real6::FromDouble(value); }

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The fault code is global and sticky, so it is cleared on both sides of each test: before, so an
// earlier fault cannot fail this one, and after, so a test that ends on a deliberate fault leaves
// nothing behind.
class Real6Test : public ::testing::Test {
 protected:
  void SetUp() override { RealFaultCode = NoFault; }
  void TearDown() override { RealFaultCode = NoFault; }
};

// --- the byte layout --------------------------------------------------------

TEST_F(Real6Test, KnownByteVectors) {
  struct Case {
    double value;
    Bytes bytes;
  };
  // The first byte is the exponent plus 129, so 1.0 gives 0x81 and 0.5 gives 0x80. The other five
  // hold the fraction, lowest byte first, without the leading one. The top bit of the last byte is
  // the sign: -3 is -1.5 * 2, whose fraction .5 gives 0x40, and with the sign 0xC0.
  const Case cases[] = {
      {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {2.0, {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-3.0, {0x82, 0x00, 0x00, 0x00, 0x00, 0xC0}},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {8.5E37, {0xFE, 0x67, 0x3C, 0x9E, 0xC9, 0x7F}},
      {std::ldexp(1.0, -128), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {std::ldexp(2.0, 126) - std::ldexp(1.0, 87), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {-(std::ldexp(2.0, 126) - std::ldexp(1.0, 87)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Compared as text so that a mismatch prints readable bytes. The next check goes the other
    // way, since an error made alike in both directions would pass a mere round trip.
    EXPECT_EQ(Hex(R(c.value).ToBytes()), Hex(c.bytes));
    EXPECT_EQ(Real6::FromBytes(c.bytes), R(c.value));
  }
  EXPECT_EQ(MinReal6().ToBytes(), (Bytes{0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(MaxReal6().ToBytes(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, RandomBytePatternsRoundTripExactly) {
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n = 0; n < 20000; ++n) {
    Bytes bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(generator));
    const Real6 value = Real6::FromBytes(bytes);
    // About one pattern in 256 lands here, some 78 of the 20000. These cannot round trip, because
    // many byte patterns stand for the one zero.
    if (bytes[0] == 0) {
      // Whatever the mantissa says, exponent 0 is +0 and writes back as zeros.
      ASSERT_TRUE(value.IsZero());
      ASSERT_FALSE(std::signbit(value.ToDouble()));
      ASSERT_EQ(value.ToBytes(), Bytes{});
      continue;
    }
    ASSERT_EQ(value.ToBytes(), bytes) << Hex(bytes);
    // A double has 53 mantissa bits and a far wider exponent range, so it holds each real exactly
    // and converting back must not round.
    ASSERT_EQ(R(value.ToDouble()), value) << Hex(bytes);
  }
  EXPECT_EQ(RealFaultCode, NoFault);
}

// --- rounding a double to the format ----------------------------------------

TEST_F(Real6Test, FromDoubleRoundsToNearestFortyBits) {
  const double u = std::ldexp(1.0, -39);  // one unit of the last place at 1
  struct Case {
    const char* what;
    double in;
    double out;
  };
  // With u the last place at 1, 1 + u/2 lies between 1 (even) and 1 + u (odd) and falls to 1,
  // while 1 + 3u/2 lies between 1 + u and 1 + 2u and rises to the even one. Adding or taking
  // 2^-52, the last place of a double at 1, gives the closest doubles to the tie. 2 - u/4 is
  // nearer to 2 than to 2 - u, so the mantissa overflows into the exponent.
  const Case cases[] = {
      {"exact", 1 + u, 1 + u},
      {"below half", 1 + u / 2 - std::ldexp(1.0, -52), 1.0},
      {"tie to even, down", 1 + u / 2, 1.0},
      {"tie to even, up", 1 + 3 * u / 2, 1 + 2 * u},
      {"above half", 1 + u / 2 + std::ldexp(1.0, -52), 1 + u},
      {"carry into the exponent", 2 - u / 4, 2.0},
      {"negative mirror", -(1 + 3 * u / 2), -(1 + 2 * u)},
      {"one third", 1.0 / 3.0, 0x1.5555555556p-2},
      {"largest integer kept whole", std::ldexp(1.0, 40) - 1, std::ldexp(1.0, 40) - 1},
      {"first integer that rounds", std::ldexp(1.0, 40) + 1, std::ldexp(1.0, 40)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(R(c.in).ToDouble(), c.out) << c.what;
  }
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, FromDoubleAtTheEndsOfTheRange) {
  const double smallest = std::ldexp(1.0, -128);
  // All 40 mantissa bits set under the top exponent: 2^127 less one last place, which up there is
  // 2^87.
  const double largest = std::ldexp(2.0, 126) - std::ldexp(1.0, 87);

  // Rounds up onto the smallest real, so it is kept.
  EXPECT_EQ(R(smallest * (1 - std::ldexp(1.0, -42))), MinReal6());
  // Underflow is silent: the result is plain zero with the sign dropped, and no fault is set, as
  // the NoFault check below confirms for the whole group.
  EXPECT_TRUE(R(smallest / 2).IsZero());
  EXPECT_TRUE(R(-1E-300).IsZero());
  EXPECT_FALSE(std::signbit(R(-1E-300).ToDouble()));
  EXPECT_FALSE(std::signbit(R(-0.0).ToDouble()));
  // Rounds down onto the largest real: no overflow.
  EXPECT_EQ(R(largest + std::ldexp(1.0, 85)), MaxReal6());
  EXPECT_EQ(RealFaultCode, NoFault);

  // The last place at the top is 2^87, so adding 2^86 makes a tie whose even neighbour is 2^127,
  // just out of range. That makes it the first value to overflow; the 2^85 added above is only a
  // quarter of a unit and rounds back.
  const double overflowing[] = {largest + std::ldexp(1.0, 86), 1E39, 1E300, INFINITY};
  for (double v : overflowing) {
    RealFaultCode = NoFault;
    EXPECT_EQ(R(v), MaxReal6()) << v;
    EXPECT_EQ(RealFaultCode, OverflowFault) << v;
    RealFaultCode = NoFault;
    EXPECT_EQ(R(-v), -MaxReal6()) << v;
    EXPECT_EQ(RealFaultCode, OverflowFault) << v;
  }

  // NaN is reported as an overflow and gives zero.
  RealFaultCode = NoFault;
  EXPECT_TRUE(R(NAN).IsZero());
  EXPECT_EQ(RealFaultCode, OverflowFault);
}

// --- arithmetic against exact integer arithmetic ----------------------------

__extension__ typedef unsigned __int128 Wide;

// value = (negative ? -1 : 1) * (magnitude + a little when sticky) * 2^exponent
struct Exact {
  bool negative = false;
  Wide magnitude = 0;
  int exponent = 0;
  // Set when something nonzero was cut off below the magnitude. It only turns an apparent tie into
  // "above half", so the magnitude needs at least 41 bits when it is set; Nearest40 does not look
  // at it when no bits are dropped.
  bool sticky = false;
};

// The value is mantissa * 2^exponent with a whole mantissa: 1.0 is 2^39 * 2^-39, so its exponent
// here is -39, not 0.
struct Parts {
  bool negative;
  std::uint64_t mantissa;  // 40 bits, top one set
  int exponent;
};

Parts Split(Real6 r) {
  // The argument must not be zero: frexp would give a zero mantissa, which breaks the rule that
  // the top bit is set and makes ExactQuotient divide by zero. The scaling by 2^40 below is exact,
  // since a real has no more than 40 significant bits.
  int e = 0;
  const double m = std::frexp(std::fabs(r.ToDouble()), &e);
  return {r.ToDouble() < 0, static_cast<std::uint64_t>(std::ldexp(m, 40)), e - 40};
}

// The nearest 40-bit value, ties to even, worked out on the integers.
double Nearest40(const Exact& x) {
  if (x.magnitude == 0) return 0.0;
  int length = 0;
  for (Wide m = x.magnitude; m != 0; m >>= 1) ++length;
  // Zero or negative when the magnitude already fits in 40 bits, as after a subtraction that
  // cancels the leading bits. The value is then exact and is passed on unrounded.
  const int drop = length - 40;
  Wide kept = x.magnitude;
  if (drop > 0) {
    kept = x.magnitude >> drop;
    const Wide rest = x.magnitude & ((Wide{1} << drop) - 1);
    const Wide half = Wide{1} << (drop - 1);
    // Take one dropped bit: 2^40 + 1 keeps 2^39 with a rest of exactly half, and being even it
    // stays; 2^40 + 3 keeps 2^39 + 1, which is odd and goes up. A carry to 2^40 needs no
    // renormalising, because the double below holds it exactly.
    if (rest > half || (rest == half && (x.sticky || (kept & 1)))) ++kept;
  }
  // The range of the format is not applied here: nothing is flushed to zero or capped at the
  // largest real. Callers must therefore use operands whose results stay well inside it.
  const double value = std::ldexp(static_cast<double>(kept), x.exponent + std::max(drop, 0));
  return x.negative ? -value : value;
}

double ExactSum(Real6 a, Real6 b) {
  Parts p = Split(a), q = Split(b);
  // The operand with the higher exponent is shifted left to the lower one's scale, so no bit is
  // lost. The shift must stay small enough for 128 bits: exponents 60 apart make 100 bits, and the
  // sum one more.
  if (p.exponent < q.exponent) std::swap(p, q);
  const Wide big = Wide{p.mantissa} << (p.exponent - q.exponent);
  const Wide small = q.mantissa;
  Exact x;
  x.exponent = q.exponent;
  if (p.negative == q.negative) {
    x.negative = p.negative;
    x.magnitude = big + small;
  } else if (big >= small) {
    x.negative = p.negative;
    x.magnitude = big - small;
  } else {
    x.negative = q.negative;
    x.magnitude = small - big;
  }
  return Nearest40(x);
}

double ExactProduct(Real6 a, Real6 b) {
  const Parts p = Split(a), q = Split(b);
  // Two 40-bit mantissas multiply to 79 or 80 bits, so the product is held whole and nothing is
  // left over for sticky.
  return Nearest40({p.negative != q.negative, Wide{p.mantissa} * q.mantissa, p.exponent + q.exponent, false});
}

double ExactQuotient(Real6 a, Real6 b) {
  const Parts p = Split(a), q = Split(b);
  // The ratio of two mantissas lies between 1/2 and 2, so scaling by 2^80 gives a quotient of 80
  // or 81 bits, far more than the 41 needed to round. A nonzero remainder becomes the sticky flag,
  // so a quotient slightly above a tie is not taken for one.
  const Wide scaled = Wide{p.mantissa} << 80;
  return Nearest40({p.negative != q.negative, scaled / q.mantissa, p.exponent - 80 - q.exponent, scaled % q.mantissa != 0});
}

// Operands well inside the range, with exponents up to 60 apart. Half of them
// have sparse mantissas: those give results with long runs of zeros, which is
// where a result rounded twice (once to a wider format, then to 40 bits)
// goes wrong.
Real6 RandomOperand(std::mt19937_64& generator) {
  Bytes bytes;
  // Exponent bytes from 100 to 160 keep operands nonzero and their sums, products and quotients in
  // range, so the tests can demand NoFault at the end. They also bound the shift in ExactSum to
  // 60.
  bytes[0] = static_cast<std::uint8_t>(100 + generator() % 61);
  std::uint64_t mantissa = generator();
  // Three more random words are ANDed in, which leaves each bit set about one time in sixteen.
  if (generator() & 1) mantissa &= generator() & generator() & generator();
  // Bit 39 of the random word lands in the sign position, so the same draw also decides the sign.
  for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * (i - 1)));
  return Real6::FromBytes(bytes);
}

TEST_F(Real6Test, ArithmeticIsCorrectlyRounded) {
  std::mt19937_64 generator(77);
  int roundedTwiceWouldFail = 0;
  for (int n = 0; n < 300000; ++n) {
    const Real6 a = RandomOperand(generator);
    const Real6 b = RandomOperand(generator);
    const double sum = ExactSum(a, b), difference = ExactSum(a, -b);
    const double product = ExactProduct(a, b), quotient = ExactQuotient(a, b);
    ASSERT_EQ((a + b).ToDouble(), sum) << Hex(a.ToBytes()) << " + " << Hex(b.ToBytes());
    ASSERT_EQ((a - b).ToDouble(), difference) << Hex(a.ToBytes()) << " - " << Hex(b.ToBytes());
    ASSERT_EQ((a * b).ToDouble(), product) << Hex(a.ToBytes()) << " * " << Hex(b.ToBytes());
    ASSERT_EQ((a / b).ToDouble(), quotient) << Hex(a.ToBytes()) << " / " << Hex(b.ToBytes());
    // The shortcut through double rounds twice, first to 53 bits and then to 40. When the first
    // rounding lands on a 40-bit tie, the second no longer knows which side the exact value was
    // on. Counting these misses shows how many draws can tell correct rounding from the shortcut.
    if (R(a.ToDouble() + b.ToDouble()).ToDouble() != sum) ++roundedTwiceWouldFail;
    if (R(a.ToDouble() * b.ToDouble()).ToDouble() != product) ++roundedTwiceWouldFail;
    if (R(a.ToDouble() / b.ToDouble()).ToDouble() != quotient) ++roundedTwiceWouldFail;
  }
  // The sample has to contain the hard cases to mean anything.
  EXPECT_GT(roundedTwiceWouldFail, 50);
  EXPECT_EQ(RealFaultCode, NoFault);
}

// The root of a real on the integers: the mantissa is widened to 120 or 121
// bits (even exponent) so the integer root has 60 bits, and whether the
// square comes back exact says if anything is left below them.
double ExactRoot(Real6 x) {
  const Parts p = Split(x);
  // The shift is chosen so that the exponent left after it is even and can be halved exactly. An
  // odd exponent takes 81; in C++ a negative odd number leaves -1 rather than 1, which the test
  // against 0 also covers.
  const int shift = (p.exponent % 2 == 0) ? 80 : 81;
  const Wide n = Wide{p.mantissa} << shift;
  // Digit by digit, two bits of the operand a step.
  Wide root = 0;
  Wide rest = n;
  // Has to start on a power of four, because it moves down two bits at a time and must end at 1.
  // 2^120 is the highest one a 121-bit operand can contain.
  Wide bit = Wide{1} << 120;
  while (bit > rest) bit >>= 2;
  // Each step settles one bit of the root and keeps in rest what the square so far leaves over.
  // For n = 10 the bit starts at 4: rest becomes 6 and root 4; then bit 1 fits against 4 + 1,
  // leaving rest 1 and root 3, and 3 * 3 + 1 = 10.
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return Nearest40({false, root, (p.exponent - shift) / 2, rest != 0});
}

TEST_F(Real6Test, SqrtIsCorrectlyRounded) {
  std::mt19937_64 generator(5);
  int roundedTwiceWouldFail = 0;
  for (int n = 0; n < 300000; ++n) {
    // The root needs a nonnegative operand, and RandomOperand gives both signs.
    const Real6 x = Abs(RandomOperand(generator));
    const double root = ExactRoot(x);
    ASSERT_EQ(Sqrt(x).ToDouble(), root) << Hex(x.ToBytes());
    if (R(std::sqrt(x.ToDouble())).ToDouble() != root) ++roundedTwiceWouldFail;
  }
  EXPECT_GT(roundedTwiceWouldFail, 0);
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, ArithmeticHalfwayCasesByHand) {
  const double u = std::ldexp(1.0, -39);
  // 1 + (u/2 + u^2/2): the exact sum is just above the halfway point between
  // 1 and 1 + u, though a double and even a 64-bit mantissa hold only the
  // halfway point itself.
  EXPECT_EQ((R(1) + R(u / 2 + u * u / 2)).ToDouble(), 1 + u);
  // Below 1 the spacing is only u/2, so u/4 is the half step. The extra u^2/4 takes the exact
  // difference just past the tie and down to 1 - u/2.
  EXPECT_EQ((R(1) - R(u / 4 + u * u / 4)).ToDouble(), 1 - u / 2);
  EXPECT_EQ((R(1) + R(u / 2)).ToDouble(), 1.0);
  EXPECT_EQ((R(1 + u) + R(u / 2)).ToDouble(), 1 + 2 * u);
  // One third rounds up to 0x1.5555555556p-2, and three times that is 1 + u/4, less than half a
  // unit above 1.
  EXPECT_EQ((R(3) * R(1.0 / 3.0)).ToDouble(), 1.0);
  EXPECT_EQ((R(1) / R(3)).ToDouble(), 0x1.5555555556p-2);
  EXPECT_TRUE((R(0.1) - R(0.1)).IsZero());
  EXPECT_FALSE(std::signbit((R(-2) * R(0)).ToDouble()));
  EXPECT_FALSE(std::signbit((R(0) / R(-2)).ToDouble()));
  EXPECT_FALSE(std::signbit((-R(0)).ToDouble()));
}

TEST_F(Real6Test, ArithmeticAtTheEndsOfTheRange) {
  const Real6 max = MaxReal6(), min = MinReal6();
  // The operation is passed as a function so that it runs after the fault code is cleared. Passed
  // as a value it would be computed first, and its fault wiped before the check.
  auto run = [](const char* what, const std::function<Real6()>& op, Real6 expected, std::uint8_t fault) {
    RealFaultCode = NoFault;
    EXPECT_EQ(op(), expected) << what;
    EXPECT_EQ(RealFaultCode, fault) << what;
  };
  run("max + max", [&] { return max + max; }, max, OverflowFault);
  run("-max - max", [&] { return -max - max; }, -max, OverflowFault);
  run("max * -2", [&] { return max * R(-2); }, -max, OverflowFault);
  run("max / 0.5", [&] { return max / R(0.5); }, max, OverflowFault);
  run("min / max", [&] { return min / max; }, Real6(), NoFault);
  run("max - max", [&] { return max - max; }, Real6(), NoFault);
  run("min * 0.5", [&] { return min * R(0.5); }, Real6(), NoFault);
  // The difference is half of the smallest real, which the format cannot hold, so two unequal
  // numbers subtract to zero without a fault.
  run("min * 1.5 - min", [&] { return min * R(1.5) - min; }, Real6(), NoFault);
  run("max * 1", [&] { return max * R(1); }, max, NoFault);
  run("min * 2 / 2", [&] { return min * R(2) / R(2); }, min, NoFault);
  // Division by zero gives zero whatever the numerator, unlike overflow, which gives the largest
  // real with the sign of the result.
  run("1 / 0", [&] { return R(1) / R(0); }, Real6(), DivisionFault);
  run("-max / 0", [&] { return -max / R(0); }, Real6(), DivisionFault);
  run("0 / 0", [&] { return R(0) / R(0); }, Real6(), DivisionFault);
}

TEST_F(Real6Test, FaultStaysUntilTheCallerClearsIt) {
  (void)(MaxReal6() * R(2));
  ASSERT_EQ(RealFaultCode, OverflowFault);
  // Successful operations in between must leave the earlier overflow standing.
  EXPECT_EQ(R(1) + R(1), R(2));
  EXPECT_EQ(Sqrt(R(4)), R(2));
  EXPECT_EQ(RealFaultCode, OverflowFault);
  // A later fault overwrites the earlier one.
  (void)(R(1) / R(0));
  EXPECT_EQ(RealFaultCode, DivisionFault);
}

// --- whole numbers ----------------------------------------------------------

TEST_F(Real6Test, WholeAndFractionalParts) {
  struct Case {
    double x, abs, whole, frac;
  };
  // The whole part is cut toward zero and the fraction keeps the sign of the argument, so the two
  // add up again: -2.5 is -2 and -0.5.
  const Case cases[] = {
      {2.5, 2.5, 2, 0.5},
      {-2.5, 2.5, -2, -0.5},
      {0.75, 0.75, 0, 0.75},
      {-0.75, 0.75, 0, -0.75},
      {7, 7, 7, 0},
      {0, 0, 0, 0},
      {1E20, 1E20, 1E20, 0},
      {1234567.125, 1234567.125, 1234567, 0.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Abs(R(c.x)), R(c.abs));
    EXPECT_EQ(Int(R(c.x)), R(c.whole));
    EXPECT_EQ(Frac(R(c.x)), R(c.frac));
    // Int(-0.75) and Frac of a negative whole number come to zero from the negative side; the
    // result must still be the unsigned zero, the only one the format has.
    EXPECT_FALSE(std::signbit(Int(R(c.x)).ToDouble()) && Int(R(c.x)).IsZero());
    EXPECT_FALSE(std::signbit(Frac(R(c.x)).ToDouble()) && Frac(R(c.x)).IsZero());
  }
  EXPECT_EQ(Abs(-MaxReal6()), MaxReal6());
  EXPECT_EQ(Frac(MinReal6()), MinReal6());
}

TEST_F(Real6Test, TruncAndRoundToInt32) {
  struct Case {
    double x;
    bool truncFits;
    std::int32_t trunc;
    bool roundFits;
    std::int32_t round;
  };
  // Round takes halves away from zero, and whether a value fits is judged after the operation:
  // 2147483647.5 truncates to the largest integer but rounds to one past it. The value just under
  // 0.5 must give 0, which an addition of 0.5 rounded up to 1 would miss.
  const Case cases[] = {
      {2.5, true, 2, true, 3},
      {-2.5, true, -2, true, -3},
      {2.25, true, 2, true, 2},
      {-0.5, true, 0, true, -1},
      {0.5 - 0x1p-40, true, 0, true, 0},
      {1.5, true, 1, true, 2},
      {0, true, 0, true, 0},
      {2147483647, true, 2147483647, true, 2147483647},
      {-2147483648.0, true, -2147483647 - 1, true, -2147483647 - 1},
      {2147483647.5, true, 2147483647, false, 0},
      {-2147483648.5, true, -2147483647 - 1, false, 0},
      {2147483648.0, false, 0, false, 0},
      {-2147483649.0, false, 0, false, 0},
      {0x1p100, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_EQ(R(c.x).ToDouble(), c.x);  // every case is exact in the format
    // 77 marks an output nobody wrote: on failure the functions return false and must leave the
    // variable alone.
    std::int32_t out = 77;
    EXPECT_EQ(Trunc(R(c.x), out), c.truncFits);
    EXPECT_EQ(out, c.truncFits ? c.trunc : 77);
    out = 77;
    EXPECT_EQ(Round(R(c.x), out), c.roundFits);
    EXPECT_EQ(out, c.roundFits ? c.round : 77);
  }
}

// --- functions --------------------------------------------------------------

TEST_F(Real6Test, FunctionsAreRoundedToTheNearestReal) {
  struct Case {
    const char* name;
    Real6 (*f)(Real6);
    long double (*reference)(long double);
    std::vector<double> inputs;
  };
  const Case cases[] = {
      {"Sin", Sin, [](long double x) { return std::sin(x); }, {0.5, -1, 3, 100, 1E-30, 1E10}},
      {"Cos", Cos, [](long double x) { return std::cos(x); }, {0.5, -1, 3, 100, 1E10}},
      {"ArcTan", ArcTan, [](long double x) { return std::atan(x); }, {0.5, -1, 3, 1E30, -1E-30}},
      {"Ln", Ln, [](long double x) { return std::log(x); }, {0.5, 2, 10, 1E38, 3E-39}},
      {"Exp", Exp, [](long double x) { return std::exp(x); }, {0.5, -1, 1, 20, 88, -88}},
      {"Sqrt", Sqrt, [](long double x) { return std::sqrt(x); }, {0.5, 2, 3, 1E38, 3E-39}},
  };
  for (const Case& c : cases) {
    for (double in : c.inputs) {
      SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(in) + ")");
      const Real6 x = R(in);
      const Real6 y = c.f(x);
      // The reference gets the argument after rounding to the format. Given the original double,
      // it would charge the function with the error of the conversion, which for a large Sin
      // argument is far more than half a unit.
      const long double exact = c.reference(static_cast<long double>(x.ToDouble()));
      int e = 0;
      (void)std::frexp(y.ToDouble(), &e);
      // frexp puts the result in the form m * 2^e with m from 1/2 up to 1, so the last of 40 bits
      // is worth 2^(e-40) and half of it 2^(e-41). For a result of 1, e is 1 and the allowance
      // 2^-40.
      const long double halfUnit = std::ldexp(1.0L, e - 41);
      EXPECT_LE(std::fabs(static_cast<long double>(y.ToDouble()) - exact), halfUnit);
      EXPECT_EQ(Real6::FromBytes(y.ToBytes()), y);
    }
  }
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, FunctionsAtExactPoints) {
  EXPECT_EQ(Sin(R(0)), R(0));
  EXPECT_EQ(Cos(R(0)), R(1));
  EXPECT_EQ(ArcTan(R(0)), R(0));
  EXPECT_EQ(Ln(R(1)), R(0));
  EXPECT_EQ(Exp(R(0)), R(1));
  EXPECT_EQ(Sqrt(R(0)), R(0));
  EXPECT_EQ(Sqrt(R(2.25)), R(1.5));
  // Multiplying by 4 changes only the exponent, so this compares the bits of ArcTan(1) with those
  // of pi without adding a rounding.
  EXPECT_EQ(ArcTan(R(1)) * R(4), R(3.14159265358979));
  EXPECT_EQ(RealFaultCode, NoFault);
}

// The double path of the functions against their long double path, bit for
// bit and fault for fault. The comparison tool in bench/ runs far more.

// Arguments chosen by hand: zero, the ends of the range, tiny and huge ones,
// negative logarithms, the exponential at and about its two ends, sines past
// the double path's limit, and arguments whose long double value lies
// nearer a tie than a double can tell (found by the comparison tool; on
// another library they are still good arguments).
TEST_F(Real6Test, FunctionsMatchTheLongDoublePathAtChosenArguments) {
  const double smallest = 0x1p-128, largest = 0x1.fffffffffep126;
  const std::vector<double> arguments = {
      0, 1, -1, 0.5, 2, 10, 100, 1E-30, -1E-30, smallest, -smallest, largest, -largest, 0x1.0000000002p-128,
      0x1p-20, 0x1p26, -0x1p26, 0x1.fffffffffep25, 0x1p26 + 2, 1E10, 1E30, 3.14159265359, 1.5707963268,
      88.0296919311, 88.02969193111305, 88.0297, 88.1, 709, 710, 1E38, -88.7228390521, -88.72283905206835,
      -88.73, -89, -745, -1E38, 1.0 + 0x1p-39, 1.0 - 0x1p-40, 1.0 + 0x1p-20, -0.5, -1E-38,
      // Ties in long double: Sin, Cos, ArcTan, Ln, Exp in turn.
      -0x1.bb930e367p+3, 0x1.ffae0d379ap-1, -0x1.0f46dc6886p+6, 0x1.1a3740035ap+11, -0x1.e7fec4c428p+5,
      0x1.ed1f3d8d72p+18, 0x1.0000000014p+0, 0x1.fffffffff4p-1, 0x1.f111001c98p+5, -0x1.5fe6b1c57ep-11,
  };
  for (const reference::Function& f : reference::Functions)
    for (const double in : arguments)
      EXPECT_TRUE(reference::SameFunctionResult(f, R(in))) << f.name << "(" << in << ")";
}

// The double values in and about the window where the double path hands
// over: sampled widely, only the arguments whose double value lies within
// twice the window of a tie are put through both paths.
TEST_F(Real6Test, FunctionsMatchTheLongDoublePathNearTies) {
  for (const reference::Function& f : reference::Functions) {
    // Seeded anew for each function, so they all draw from the same sequence of arguments and a
    // failure can be repeated for one function alone.
    reference::ArgumentSource source(865);
    int tried = 0;
    for (int i = 0; i < 400'000; ++i) {
      const Real6 x = source.Next();
      if (reference::DistanceFromHalfway(f.inDouble(x.ToDouble())) > 64) continue;
      ++tried;
      ASSERT_TRUE(reference::SameFunctionResult(f, x)) << f.name << "(" << std::hexfloat << x.ToDouble() << ")";
    }
    // Guards the filter above: if it let next to nothing through, the loop would pass without
    // testing the ties.
    EXPECT_GT(tried, 1000) << f.name;
  }
}

TEST_F(Real6Test, FunctionsMatchTheLongDoublePathOnARandomSample) {
  for (const reference::Function& f : reference::Functions) {
    reference::ArgumentSource source(2026);
    for (int i = 0; i < 500'000; ++i) {
      const Real6 x = source.Next();
      ASSERT_TRUE(reference::SameFunctionResult(f, x)) << f.name << "(" << std::hexfloat << x.ToDouble() << ")";
    }
  }
}

TEST_F(Real6Test, FunctionFaults) {
  auto check = [](const char* what, Real6 (*f)(Real6), double in, Real6 expected, std::uint8_t fault) {
    RealFaultCode = NoFault;
    EXPECT_EQ(f(R(in)), expected) << what;
    EXPECT_EQ(RealFaultCode, fault) << what;
  };
  check("Ln(0)", Ln, 0, Real6(), LogarithmFault);
  check("Ln(-1)", Ln, -1, Real6(), LogarithmFault);
  check("Ln(-max)", Ln, -1.7E38, Real6(), LogarithmFault);
  check("Sqrt(-1)", Sqrt, -1, Real6(), SquareRootFault);
  check("Sqrt(-min)", Sqrt, -3E-39, Real6(), SquareRootFault);
  // The limit is the logarithm of 2^127, about 88.02969, so 88.0297 is just beyond it and 88.029
  // below is still inside. Exp reports its own fault here rather than the general overflow.
  check("Exp(88.0297)", Exp, 88.0297, MaxReal6(), ExpOverflowFault);
  check("Exp(1000)", Exp, 1000, MaxReal6(), ExpOverflowFault);
  check("Exp(max)", Exp, 1.7E38, MaxReal6(), ExpOverflowFault);
  // Too small a result is zero and no fault. The smallest real is about e^-88.7228; e^-89 is
  // roughly three quarters of it and still becomes zero, so values under the end are not pulled up
  // to the nearest real.
  check("Exp(-89)", Exp, -89, Real6(), NoFault);
  // Just inside both ends.
  RealFaultCode = NoFault;
  EXPECT_GT(Exp(R(88.029)), R(1.7E38));
  EXPECT_GT(Exp(R(-88.7)), R(0));
  EXPECT_EQ(RealFaultCode, NoFault);
  check("Exp(-max)", Exp, -1.7E38, Real6(), NoFault);
}

// --- random numbers ---------------------------------------------------------

TEST_F(Real6Test, RandomIsUniformOnTheUnitInterval) {
  std::uint32_t state = 12345;
  constexpr int kDraws = 100000;
  int buckets[10] = {};
  double sum = 0;
  for (int n = 0; n < kDraws; ++n) {
    const double r = Random(state).ToDouble();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // The index stays within 0 to 9 only because r is below 1, which is why the range is asserted
    // first, with a check that leaves the test on failure.
    ++buckets[static_cast<int>(r * 10)];
    sum += r;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  // Each bucket expects 10000 draws with a standard deviation near 95, so the allowance of 1000
  // fails only on a real skew and not on chance.
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
  // Consecutive draws must not follow each other: the correlation of pairs.
  state = 1;
  double sxy = 0, sx = 0, sxx = 0;
  double previous = Random(state).ToDouble();
  for (int n = 0; n < kDraws; ++n) {
    const double r = Random(state).ToDouble();
    sxy += previous * r;
    sx += r;
    sxx += r * r;
    previous = r;
  }
  const double mean = sx / kDraws;
  // Covariance of neighbouring draws over their variance. One mean serves for both series, as they
  // differ only by a single draw at each end. For independent draws the result scatters by about 1
  // / sqrt(100000), or 0.003, well within 0.02.
  EXPECT_NEAR((sxy / kDraws - mean * mean) / (sxx / kDraws - mean * mean), 0.0, 0.02);
}

TEST_F(Real6Test, RandomSequencesFollowTheSeed) {
  // The seed is taken by value, so Random advances a private copy and each call starts the
  // sequence over.
  auto draw = [](std::uint32_t seed, int count) {
    std::vector<Real6> values;
    for (int n = 0; n < count; ++n) values.push_back(Random(seed));
    return values;
  };
  const auto first = draw(42, 20);
  EXPECT_EQ(draw(42, 20), first);
  EXPECT_NE(draw(43, 20), first);
  const auto zero = draw(0, 20);
  EXPECT_NE(zero[0], zero[1]);  // seed 0 is an ordinary seed
}

TEST_F(Real6Test, ClockSeedsFollowTheTimeOfDay) {
  // Static because the clock function below captures nothing and can reach only variables that
  // outlive the call.
  static TimeOfDay now;
  SetTimeSource([] { return now; });
  // Its destructor takes the fixed clock out again however the test ends, so later tests do not
  // run on a frozen time.
  struct HostClockAgain {
    ~HostClockAgain() { SetTimeSource(nullptr); }
  } restore;
  auto sequenceAt = [](TimeOfDay time) {
    now = time;
    std::uint32_t state = ClockSeed();
    std::vector<Real6> values;
    for (int n = 0; n < 5; ++n) values.push_back(Random(state));
    return values;
  };
  const auto morning = sequenceAt({9, 30, 15, 42});
  EXPECT_EQ(sequenceAt({9, 30, 15, 42}), morning);
  // Each field is changed alone, by one step, and has to change the sequence by itself.
  EXPECT_NE(sequenceAt({9, 30, 15, 43}), morning);
  EXPECT_NE(sequenceAt({9, 30, 16, 42}), morning);
  EXPECT_NE(sequenceAt({9, 31, 15, 42}), morning);
  EXPECT_NE(sequenceAt({10, 30, 15, 42}), morning);
}

// --- text to real -----------------------------------------------------------

TEST_F(Real6Test, TextToRealAccepts) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading blanks and tabs are skipped, and digits may be missing on one side of the point. A
  // value too small for the format is accepted as zero, and a zero mantissa stays zero under
  // however large an exponent.
  const Case cases[] = {
      {"12", 12},
      {"3.", 3},
      {".5", 0.5},
      {"-0.5", -0.5},
      {"+7", 7},
      {"2.5E-3", 2.5E-3},
      {"1e5", 1E5},
      {"1E+05", 1E5},
      {"   42", 42},
      {"\t1", 1},
      {"-.25e1", -2.5},
      {"007", 7},
      {"0.1", 0.1},
      {"3.14159265358979", 3.14159265358979},
      {"123456789012345678901234567890", 1.2345678901234568E29},
      {"0.000000000000000000000000000000000000000000000000000000000001e60", 1},
      {"8.5E37", 8.5E37},
      {"1.7014118346E38", 1.7014118346E38},
      {"1.701411834603E38", 1.7014118346031449E38},  // just below halfway past the largest
      {"3E-39", 3E-39},
      {"0", 0},
      {"-0", 0},
      {"0e99999", 0},
      {"1E-40", 0},
      {"-1E-40", 0},
      {"1e-400", 0},
      {"1e-99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts from a value none of the texts stand for, so a parser that reports success without
    // storing anything is caught.
    Real6 value = R(99);
    ASSERT_TRUE(TextToReal(c.text, value));
    EXPECT_EQ(value, R(c.value));
    if (value.IsZero()) {
      EXPECT_FALSE(std::signbit(value.ToDouble()));
    }
  }
  Real6 value;
  ASSERT_TRUE(TextToReal("8.5E37", value));
  EXPECT_EQ(value.ToBytes(), (Bytes{0xFE, 0x67, 0x3C, 0x9E, 0xC9, 0x7F}));
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, TextToRealRejectsAndLeavesTheValue) {
  // Blanks are refused after the number though allowed before it, and an exponent needs digits.
  // The last row is well formed but too large: that is told by the return value alone, since
  // RealFaultCode must still be NoFault at the end.
  const char* texts[] = {
      "", " ", "1E", "3E ", "E5", "e5", "1.2.3", "--1", "+-1", "-", ".", "-.", ".E1", "1 ", "1x",
      "1e+", "1e-", "1e5.0", "0x10", "inf", "nan", "1,5", "1 000", "12a", "1e5e5",
      "1.8E38", "-1.8E38", "1.701411834604E38", "1e39", "1e400", "1e99999999999999999999",
  };
  for (const char* text : texts) {
    Real6 value = R(-7.25);
    EXPECT_FALSE(TextToReal(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, R(-7.25)) << '"' << text << '"';
  }
  // The text ends where the view ends, not at a zero byte.
  Real6 value = R(1);
  // The view counts two characters, so the zero byte is a stray character after the 5 and the text
  // is refused. In the next line the view stops before the 8, which must not be read.
  EXPECT_FALSE(TextToReal(std::string_view("5\0", 2), value));
  EXPECT_TRUE(TextToReal(std::string_view("58", 1), value));
  EXPECT_EQ(value, R(5));
  EXPECT_EQ(RealFaultCode, NoFault);
}

TEST_F(Real6Test, TextToRealRoundsOnceFromTheDigits) {
  // 1 + 2^-40 is halfway between 1 and the next real. The nearest double to
  // each of these texts is that halfway point, so only the digits beyond the
  // double's reach decide the side.
  const std::string halfway = "1.0000000000009094947017729282379150390625";
  const double u = std::ldexp(1.0, -39);
  struct Case {
    std::string text;
    double value;
  };
  // The halfway text itself goes to the even neighbour 1, and a single nonzero digit far beyond it
  // is enough to go up to 1 + u. The last case cuts the point out of the text, moves the digits
  // three places down and brings them back with e3, so the exponent must not cost any digits.
  const Case cases[] = {
      {halfway, 1.0},
      {halfway + "000000", 1.0},
      {halfway + "0000000000000000000000001", 1 + u},
      {"1.00000000000090949470177292823791503906249999999999", 1.0},
      {"-" + halfway + "0000000000000000000000001", -(1 + u)},
      {"0.00" + halfway.substr(0, 1) + halfway.substr(2) + "1e3", 1 + u},
  };
  for (const Case& c : cases) {
    Real6 value;
    ASSERT_TRUE(TextToReal(c.text, value)) << c.text;
    EXPECT_EQ(value.ToDouble(), c.value) << c.text;
  }
}

TEST_F(Real6Test, TextConversionIgnoresTheLocale) {
  const char* commaLocales[] = {"da_DK.UTF-8", "da_DK.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nb_NO.UTF-8"};
  const char* found = nullptr;
  for (const char* name : commaLocales) {
    // A successful call switches the whole process to that locale at once, so the conversions
    // below already run under the decimal comma. If no name is installed, nothing has changed and
    // the test is skipped.
    if (std::setlocale(LC_ALL, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  Real6 value;
  const bool point = TextToReal("2.5", value);
  const Real6 read = value;
  const bool comma = TextToReal("2,5", value);
  const std::string fixed = RealToFixed(R(2.5), 0, 2);
  const std::string scientific = RealToScientific(R(2.5), 10);
  // The results are gathered first and checked only after the return to the "C" locale, so the
  // comma does not reach the test output or the tests that follow.
  std::setlocale(LC_ALL, "C");
  EXPECT_TRUE(point);
  EXPECT_EQ(read, R(2.5));
  EXPECT_FALSE(comma);
  EXPECT_EQ(fixed, "2.50");
  EXPECT_EQ(scientific, " 2.500E+00");
}

// --- real to text -----------------------------------------------------------

TEST_F(Real6Test, RealToFixedLayout) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  // Width is a minimum filled with blanks on the left and never cuts the number; negative decimals
  // count as none. Only twelve significant digits are produced and zeros fill the rest: 2^100
  // prints as 126765060023 followed by zeros. The minus sign stays even when the digits shown are
  // all zero.
  const Case cases[] = {
      {0.1, 0, 24, "0.100000000000000000000000"},
      {1, 0, 0, "1"},
      {0, 0, 0, "0"},
      {0, 0, 3, "0.000"},
      {0, 5, 0, "    0"},
      {3.14159, 10, 2, "      3.14"},
      {-3.14159, 10, 2, "     -3.14"},
      {123.456, 2, 1, "123.5"},
      {5, -3, 0, "5"},
      {5, 1, -2, "5"},
      {0.00001234, 0, 6, "0.000012"},
      {0.00001234, 0, 4, "0.0000"},
      {1E15, 0, 0, "1000000000000000"},
      {1E15, 0, 2, "1000000000000000.00"},
      {0x1p100, 0, 0, "1267650600230000000000000000000"},
      // The nearest real to 1E20 is 66 million short of it, which shows.
      {1E20, 0, 0, "99999999999900000000"},
      {123456789012345.0, 0, 0, "123456789012000"},
      {1.0 / 3.0, 0, 15, "0.333333333333000"},
      {2.0 / 3.0, 0, 15, "0.666666666667000"},
      {1234.5678, 12, 3, "    1234.568"},
      {3E-39, 0, 40, "0.0000000000000000000000000000000000000030"},
      {-0.001, 0, 1, "-0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealToFixed(R(c.value), c.width, c.decimals), c.text)
        << c.value << ":" << c.width << ":" << c.decimals;
  }
  EXPECT_EQ(RealToFixed(MaxReal6(), 0, 0), "170141183460000000000000000000000000000");
  EXPECT_EQ(RealToFixed(MinReal6(), 0, 50), "0.00000000000000000000000000000000000000293873587706");
}

TEST_F(Real6Test, RealToFixedRoundsHalvesAwayFromZeroOnTwelveDigits) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Rounding works on the decimal digits in two steps, first to twelve significant digits and then
  // to the decimals asked for, halves away from zero. So 1.005 becomes 1.00500000000 and then
  // 1.01, whichever side its binary value is on. A carry may add a digit, as 999.95 giving 1000.0.
  const Case cases[] = {
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.4999, 0, "0"},
      // Below the halfway point in binary, on it in twelve digits.
      {1.005, 2, "1.01"},
      {-1.005, 2, "-1.01"},
      {0.125, 2, "0.13"},
      {0.000005, 5, "0.00001"},
      {0.0000049, 5, "0.00000"},
      {9.9999, 2, "10.00"},
      {999.95, 1, "1000.0"},
      {-99.5, 0, "-100"},
      {0.95, 0, "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealToFixed(R(c.value), 0, c.decimals), c.text) << c.value << ":" << c.decimals;
  }
}

TEST_F(Real6Test, RealToScientificLayout) {
  struct Case {
    double value;
    int width;
    const char* text;
  };
  // Sign or blank, first digit, point and the four characters of the exponent take seven places,
  // and the rest of the width goes to decimals: width 9 gives two. There is at least one decimal,
  // so widths below 8 still give eight characters, and at most ten, so width 20 is filled with
  // blanks. When rounding carries, the exponent moves too: 9.999 at width 9 is 1.00E+01.
  const Case cases[] = {
      {1, 17, " 1.0000000000E+00"},
      {0.0001, 9, " 1.00E-04"},
      {0, 9, " 0.00E+00"},
      {9.999, 9, " 1.00E+01"},
      {-123.456, 10, "-1.235E+02"},
      {1.25, 8, " 1.3E+00"},
      {-1.25, 8, "-1.3E+00"},
      {1, 5, " 1.0E+00"},
      {1, 0, " 1.0E+00"},
      {1, 20, "    1.0000000000E+00"},
      {-0.5, 9, "-5.00E-01"},
      {1.5E-5, 8, " 1.5E-05"},
      {0.1, 17, " 1.0000000000E-01"},
      {9.99999999999, 17, " 1.0000000000E+01"},
      {123456789, 12, " 1.23457E+08"},
      {8.5E37, 17, " 8.5000000000E+37"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RealToScientific(R(c.value), c.width), c.text) << c.value << ":" << c.width;
  }
  EXPECT_EQ(RealToScientific(MaxReal6(), 17), " 1.7014118346E+38");
  EXPECT_EQ(RealToScientific(MinReal6(), 17), " 2.9387358771E-39");
  EXPECT_EQ(RealToScientific(-MaxReal6(), 9), "-1.70E+38");
}

}  // namespace
}  // namespace vimra::platform
